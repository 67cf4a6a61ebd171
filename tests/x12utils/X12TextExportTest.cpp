#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "DemoInstallation.h"
#include "platform/AutomationError.h"
#include "x12utils/ProfileSettings.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::x12utils;
using namespace halcyra::x12utils::mCreateFileFunctions;

namespace {

std::vector<std::vector<std::string>> Segments(const std::string& text) {
  std::vector<std::vector<std::string>> segments;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '~') << line;
    line.pop_back();
    std::vector<std::string> elements;
    std::size_t start = 0;
    for (std::size_t star; (star = line.find('*', start)) != std::string::npos; start = star + 1)
      elements.push_back(line.substr(start, star - start));
    elements.push_back(line.substr(start));
    segments.push_back(elements);
  }
  return segments;
}

}  // namespace

TEST(X12TextExport, SeparatorsNestingAndComponents) {
  X12SegmentDocument doc;
  CreateX12Document(doc, "user");
  AddISA(doc, {"00", "          ", "00", "          ", "ZZ", "S", "ZZ", "R", "261216", "0905", "U",
               "00401", "000000007", "1", "P", "^"});
  AddHL(doc, {"1", "", "20", "1"});
  AddNM1(doc, {"85", "2", "Smith & Sons", "", "", "", "", "XX", "1234567890"});
  AddHL(doc, {"2", "1", "22", "0"});
  AddCLM(doc, {"PCN", "10", "", "", "11", "", "1", "Y", "", "", "", "", "AA", "", "", "NH"});
  AddHI(doc, {"BK", "4019", "", "", "", "", "", "", "", "", "", "", "", "", "BF", "25000"});
  doc.ResetCurrentParent();
  AddIEA(doc, {"1", "000000007"});
  FinishX12Document(doc);
  EXPECT_EQ(X12TextFromDocument(doc),
            "ISA*00*          *00*          *ZZ*S*ZZ*R*261216*0905*U*00401*000000007*1*P*^~\n"
            "HL*1**20*1~\n"
            "NM1*85*2*SMITH & SONS*****XX*1234567890~\n"
            "HL*2*1*22*0~\n"
            "CLM*PCN*10***11^^1*Y*****AA^^^NH~\n"
            "HI*BK^4019**BF^25000~\n"
            "IEA*1*000000007~\n");
  // The outbox holds the XML text; the export reads it the same way.
  EXPECT_EQ(X12TextFromXml(doc.Xml()), X12TextFromDocument(doc));
  EXPECT_THROW(X12TextFromXml("not xml <"), AutomationError);
}

// A stored or hand-edited document with names that are no element of the segment is
// read past them; one whose elements repeat or go back is refused, not written wrong.
TEST(X12TextExport, HostileAttributeNames) {
  const struct {
    const char* attributes;
    const char* text;  // nullptr: refused
  } cases[] = {
      {R"(NM101="85" NM1AB="X" NM1="Y" A="Z" NM1x3="W" NM104="Q")", "NM1*85***Q~\n"},
      {R"(NM101="85" NM1-1="X" NM10:="Y")", "NM1*85~\n"},
      {R"(NM103="B" NM102="A")", nullptr},
      {R"(NM101="A" NM101="B")", nullptr},
      {R"(NM105_02="B" NM105_01="A")", nullptr},
  };
  for (const auto& c : cases) {
    const std::string xml = std::string("<DATA><NM1 ") + c.attributes + "/></DATA>";
    if (c.text)
      EXPECT_EQ(X12TextFromXml(xml), c.text) << xml;
    else
      EXPECT_THROW(X12TextFromXml(xml), AutomationError) << xml;
  }
}

// A generated batch of 200 claims, built through the profile settings as the
// transmission builds it, keeps every envelope count and control number consistent.
TEST(X12TextExport, GeneratedBatchEnvelopesAgree) {
  const DemoInstallation installation({.seed = 7, .claims = 200, .claims_per_batch = 200});
  const DemoDataSummary& summary = installation.summary;
  ASSERT_EQ(summary.batch_ids.size(), 1u);

  ReleaseSettingsFile();
  EnsureSettingsFile();
  SettingsFile()->SetTWSetting("InterchageControlNoIndex", "41");

  mX12Utils::LoadFieldCatalogue();
  m837Data::InterchangeContext context;
  CreateX12Document(context.Document, "demo");
  std::string control_number;
  const auto& document = m837Data::BuildInterchange(context, summary.batch_ids[0], control_number);
  const std::string text = X12TextFromDocument(document);
  EXPECT_EQ(control_number, "000000041");
  EXPECT_EQ(SettingsFile()->GetTWSetting("InterchageControlNoIndex"), "42");
  ReleaseSettingsFile();

  const auto segments = Segments(text);
  ASSERT_GE(segments.size(), 4u);
  const auto& isa = segments.front();
  ASSERT_EQ(isa.size(), 17u);
  EXPECT_EQ(isa[6], summary.practice_identifier +
                        std::string(15 - summary.practice_identifier.size(), ' '));
  EXPECT_EQ(isa[13], control_number);
  const auto& gs = segments[1];
  const auto& ge = segments[segments.size() - 2];
  const auto& iea = segments.back();
  EXPECT_EQ(ge[0], "GE");
  EXPECT_EQ(iea[0], "IEA");
  EXPECT_EQ(iea[2], isa[13]);
  EXPECT_EQ(ge[2], gs[6]);

  int transaction_sets = 0;
  long counted = 0;
  std::string control;
  for (const auto& segment : segments) {
    if (segment[0] == "ST") {
      ++transaction_sets;
      counted = 0;
      control = segment[2];
    }
    ++counted;
    if (segment[0] == "SE") {
      EXPECT_EQ(segment[1], std::to_string(counted)) << "transaction " << control;
      EXPECT_EQ(segment[2], control);
    }
  }
  EXPECT_EQ(transaction_sets, summary.claims);
  EXPECT_EQ(ge[1], std::to_string(transaction_sets));
  // The generated claims reach every kind of loop.
  for (const char* kind : {"\nSV5*", "\nCR3*", "\nCR5*", "\nCAS*", "\nLQ*", "\nNM1*DK*",
                           "\nNM1*QB*2~", "\nNM1*82*", "\nOI*", "\nHL*3*"})
    EXPECT_NE(text.find(kind), std::string::npos) << kind;
}
