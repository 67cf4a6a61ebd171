// A round trip through the claim path: a generated claims database of a shape the
// input chooses (seed, number of claims, claims per batch, the guide, the day it is
// made on), each batch built into an interchange, and the interchange read back.
// Every generated claim is a valid one, so the validator must find nothing; the
// reader must get back every value the builder wrote, in its place; the document's
// X12 text must be the one its stored XML gives; and every claim and line must be
// sent.
#include <fuzzer/FuzzedDataProvider.h>
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "DemoProfile.h"
#include "ScratchFolder.h"
#include "demodata/DemoData.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/X12Tokens.h"
#include "x12utils/X12Validator.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::x12utils;

namespace {

constexpr std::size_t kIsaSize = 106;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "round trip: %s\n", what.c_str());
  std::abort();
}

halcyra::demodata::DemoDataOptions Shape(FuzzedDataProvider& input) {
  halcyra::demodata::DemoDataOptions options;
  options.seed = input.ConsumeIntegral<std::uint64_t>();
  options.claims = input.ConsumeIntegralInRange(1, 40);
  options.claims_per_batch = input.ConsumeIntegralInRange(1, options.claims);
  options.x12_version =
      input.ConsumeBool() ? m837Data::X12Version::k5010 : m837Data::X12Version::k4010;
  // 5010 data is coded in ICD-10-CM, which covers services from 2015-10-01 on; the
  // generator dates services up to 120 days before the day it makes the data on.
  const int first_year = options.x12_version == m837Data::X12Version::k5010 ? 2017 : 1995;
  // A day already past: services after the interchange's date are rightly refused.
  options.today = input.ConsumeIntegralInRange(first_year, 2025) * 10000 +
                  input.ConsumeIntegralInRange(1, 12) * 100 + input.ConsumeIntegralInRange(1, 28);
  return options;
}

// A fresh database file for each input: the generator refuses one that exists.
std::string FreshDatabase() {
  const std::string path = halcyra::fuzz::ScratchFolder() + "/claims.db";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(path + suffix);
  return path;
}

// The segment attributes of the document, in the order the X12 text has them.
void Flatten(pugi::xml_node parent, std::vector<pugi::xml_node>& segments) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    segments.push_back(child);
    Flatten(child, segments);
  }
}

// Each attribute ("NM103", "CLM05_01") of the document's segment is the value the
// reader finds at its element and component.
void RequireSameValues(pugi::xml_node expected, const X12Segment& read, char component) {
  if (read.Id() != expected.name())
    Fail("segment " + std::to_string(read.number) + " reads as " + std::string(read.Id()) +
         ", written as " + expected.name());
  const std::size_t id_length = std::string_view(expected.name()).size();
  for (pugi::xml_attribute attribute : expected.attributes()) {
    const std::string_view name = attribute.name();
    if (name.size() < id_length + 2) continue;
    const int position = std::stoi(std::string(name.substr(id_length, 2)));
    if (position == 0) continue;
    std::string_view value = read.Element(static_cast<std::size_t>(position)).Text();
    if (name.size() == id_length + 5)
      value = ComponentOf(value, std::stoi(std::string(name.substr(id_length + 3))), component);
    if (value != attribute.value())
      Fail(std::string(name) + " written as \"" + attribute.value() + "\", read as \"" +
           std::string(value) + "\"");
  }
}

struct Counts {
  long claims = 0;
  long lines = 0;
};

// Reads the interchange's text back with the validator's tokenizer and compares it,
// segment by segment, with the document it was written from.
Counts ReadBack(const X12SegmentDocument& document, const std::string& text) {
  if (text.size() < kIsaSize) Fail("the interchange is shorter than its ISA");
  const X12Delimiters delimiters{text[3], text[104], text[105]};
  std::vector<pugi::xml_node> written;
  Flatten(document.Root(), written);
  X12Tokenizer tokenizer(delimiters);
  Counts counts;
  std::size_t segments = 0;
  const std::size_t read = tokenizer.Segments(text, [&](const X12Segment& segment) {
    if (segments >= written.size()) Fail("more segments read than written");
    RequireSameValues(written[segments++], segment, delimiters.component);
    counts.claims += segment.Id() == "CLM";
    counts.lines += segment.Id() == "LX";
  });
  if (read != text.size() || segments != written.size())
    Fail(std::to_string(segments) + " segments read of " + std::to_string(written.size()));
  return counts;
}

Counts CheckBatch(const m837Data::InterchangeProfile& profile, int batch) {
  m837Data::InterchangeContext context;
  mCreateFileFunctions::CreateX12Document(context.Document, "fuzz");
  std::string control_number;
  const X12SegmentDocument& document =
      m837Data::BuildInterchange(context, profile, batch, control_number);
  const std::vector<X12Problem> problems = ValidateX12(document);
  if (!problems.empty())
    Fail("batch " + std::to_string(batch) + ": " + problems.front().Line() + " (and " +
         std::to_string(problems.size() - 1) + " more)");
  const std::string text = document.X12Text();
  if (X12TextFromXml(document.Xml()) != text) Fail("the stored XML gives another X12 text");
  return ReadBack(document, text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  mX12Utils::LoadFieldCatalogue();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const halcyra::demodata::DemoDataOptions options = Shape(input);
  const std::string path = FreshDatabase();
  const halcyra::demodata::DemoDataSummary summary =
      halcyra::demodata::GenerateDemoDatabase(path, options);
  m837Data::InterchangeProfile profile = DemoProfile(summary, path, "000000001");
  profile.Threads = 1;
  Counts sent;
  for (const int batch : summary.batch_ids) {
    const Counts counts = CheckBatch(profile, batch);
    sent.claims += counts.claims;
    sent.lines += counts.lines;
  }
  if (sent.claims != summary.claims || sent.lines != summary.lines)
    Fail(std::to_string(sent.claims) + " claims and " + std::to_string(sent.lines) +
         " lines sent of " + std::to_string(summary.claims) + " and " +
         std::to_string(summary.lines));
  return 0;
}
