// The name a received file gets: the document's template filled in with the values
// the clearinghouse sent, made plain, then numbered while taken. Whatever the
// server sends, the name must stay one plain entry of the inbound folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "connector/ReceivedFileName.h"

using namespace halcyra::connector::received_file_name;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "/srv/inbound/";
constexpr std::size_t kMaxNameBytes = 255;

bool HasUnsafeByte(const std::string& name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return true;
  }
  return false;
}

// A name the receiver may create: one entry, right inside the folder.
void RequirePlain(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes || HasUnsafeByte(name) || name.front() == '.' ||
      name.front() == '-')
    std::abort();
  const fs::path full = (fs::path(kFolder) / name).lexically_normal();
  if (full.parent_path() != fs::path(kFolder).parent_path() || full.filename() != name)
    std::abort();
}

void RequireSafePart(const std::string& part) {
  if (part.size() > 100 || HasUnsafeByte(part) || part.find("..") != std::string::npos ||
      (!part.empty() && part.front() == '-'))
    std::abort();
}

NameValues Values(FuzzedDataProvider& input) {
  NameValues values;
  for (std::string* value :
       {&values.transaction_id, &values.interchange_id, &values.app_rec_id, &values.prefix,
        &values.suffix, &values.orig_file_name, &values.payer_name, &values.tax_id, &values.npi})
    *value = input.ConsumeRandomLengthString(300);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool report_name = input.ConsumeBool();
  const auto seconds = input.ConsumeIntegral<std::int32_t>();
  const std::string name_template = input.ConsumeRandomLengthString(300);
  const NameValues values = Values(input);
  RequireSafePart(SafePart(values.payer_name));

  const Clock clock = [seconds] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
  };
  const std::string name = PlainName(Expand(name_template, values, report_name, clock));
  (void)HasTimePlaceholder(name_template);
  if (name.empty()) return 0;  // refused: the receiver raises an unusable file name
  RequirePlain(name);
  for (const int number : {2, 10, 1000}) RequirePlain(NumberedName(name, number));
  return 0;
}
