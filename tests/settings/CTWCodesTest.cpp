#include "settings/CTWCodes.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "InstallationHome.h"
#include "platform/ComponentRegistry.h"
#include "platform/FileIo.h"

using namespace halcyra::platform;
using namespace halcyra::settings;

namespace {

constexpr std::int32_t kCodesError = static_cast<std::int32_t>(0x80040059);

// Two organisations share the code ACME (the first wins); BETA has payer entries with
// a condition field; acme differs from ACME only in case.
constexpr const char* kCodes = R"(<?xml version="1.0"?>
<TanwickCodes>
  <Organization>
    <PrivOrgID>ACME</PrivOrgID>
    <Payers><Payer><Name>First</Name><Code>A1</Code></Payer></Payers>
    <Payers><Payer><Name>Second</Name><Code>A2</Code></Payer></Payers>
    <Payers><Payer><Name>Third</Name><Code>A3</Code></Payer></Payers>
    <Taxonomy> 207Q00000X </Taxonomy>
  </Organization>
  <Organization>
    <PrivOrgID>ACME</PrivOrgID>
    <Taxonomy>never read</Taxonomy>
  </Organization>
  <Organization>
    <PrivOrgID>BETA</PrivOrgID>
    <Payer><State>NY</State><Code>B-NY</Code></Payer>
    <Payer><State>NJ</State><Code>B-NJ</Code></Payer>
    <Payer><State>NJ</State><Code>B-NJ-2</Code></Payer>
    <Payer><Code>B-NONE</Code></Payer>
  </Organization>
  <Organization>
    <Taxonomy>no PrivOrgID</Taxonomy>
  </Organization>
  <Organization>
    <PrivOrgID>LAST</PrivOrgID>
    <Taxonomy>after the broken one</Taxonomy>
  </Organization>
</TanwickCodes>
)";

struct CodesFixture : ::testing::Test {
  InstallationHome home;
  CTWCodes codes;

  void WriteCodes(const std::string& text) { WriteFileBytes(home.File(CTWCodes::kFileName), text); }
};

}  // namespace

TEST_F(CodesFixture, LooksUpValuesWithAndWithoutCondition) {
  WriteCodes(kCodes);
  struct Case {
    const char* name;
    std::string org, parent, location, condition_node, condition_value, expected;
  } cases[] = {
      {"entry's own text, ends trimmed", "ACME", "Taxonomy", "", "", "", "207Q00000X"},
      {"three entries, no condition: the first", "ACME", "Payers/Payer", "Code", "", "", "A1"},
      {"the first organisation of a shared code", "ACME", "Payers/Payer", "Name", "", "", "First"},
      {"condition met by one entry", "BETA", "Payer", "Code", "State", "NY", "B-NY"},
      {"condition met by two: the first", "BETA", "Payer", "Code", "State", "NJ", "B-NJ"},
      {"condition met by none", "BETA", "Payer[State]", "Code", "State", "CA", ""},
      {"condition compares exactly", "BETA", "Payer[State]", "Code", "State", "ny", ""},
      {"an XPath predicate in the parent", "ACME", "Payers/Payer[Name='Third']", "Code", "", "",
       "A3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codes.GetTWCode(c.org, c.parent, c.location, c.condition_node, c.condition_value),
              c.expected);
  }
}

TEST_F(CodesFixture, OrganisationNotFoundNamesTheCode) {
  WriteCodes(kCodes);
  // Matching stops at ACME, before the organisation without PrivOrgID.
  const AutomationError error = ErrorOf([&] { codes.GetTWCode("acme", "Taxonomy"); });
  EXPECT_EQ(error.number(), kCodesError);
  EXPECT_EQ(error.source(), "mTanwickCodes.GetTWCode");
  // "acme" passes ACME by case, reaches the organisation without PrivOrgID and fails
  // there: an organisation past it cannot be found.
  EXPECT_EQ(error.description(), "Tanwick Codes is not well formed");

  WriteCodes(R"(<Codes><Organization><PrivOrgID>ACME</PrivOrgID></Organization></Codes>)");
  const AutomationError missing = ErrorOf([&] { codes.GetTWCode("acme", "Taxonomy"); });
  EXPECT_EQ(missing.number(), kCodesError);
  EXPECT_EQ(missing.source(), "mTanwickCodes.GetTWCode");
  EXPECT_EQ(missing.description(), "Organization 'acme' not found");
}

TEST_F(CodesFixture, RequestsTheFileCannotAnswerAreNotWellFormed) {
  WriteCodes(kCodes);
  struct Case {
    const char* name;
    std::string org, parent, location, condition_node, condition_value;
  } cases[] = {
      {"no entry under the parent path", "ACME", "Missing", "", "", ""},
      {"entry without the location node", "ACME", "Payers/Payer", "Missing", "", ""},
      {"entry without the condition node", "BETA", "Payer", "Code", "State", "XX"},
      {"condition met, empty location", "BETA", "Payer", "", "State", "NY"},
      {"a parent path that is no XPath", "ACME", "Payers[", "", "", ""},
      {"organisation without PrivOrgID before the match", "LAST", "Taxonomy", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AutomationError error = ErrorOf(
        [&] { codes.GetTWCode(c.org, c.parent, c.location, c.condition_node, c.condition_value); });
    EXPECT_EQ(error.number(), kCodesError);
    EXPECT_EQ(error.source(), "mTanwickCodes.GetTWCode");
    EXPECT_EQ(error.description(), "Tanwick Codes is not well formed");
  }
}

TEST_F(CodesFixture, FileThatCannotBeLoadedRaisesTheParserStatus) {
  const AutomationError missing = ErrorOf([&] { codes.GetTWCode("ACME", "Taxonomy"); });
  EXPECT_EQ(missing.number(), 1);  // pugixml: file not found
  EXPECT_EQ(missing.source(), "mTanwickCodes.GetTWCode");
  EXPECT_EQ(missing.description().rfind("Error Loading Tanwick Codes: \r\n", 0), 0u)
      << missing.description();
  EXPECT_GT(missing.description().size(), std::string("Error Loading Tanwick Codes: \r\n").size());

  WriteCodes("<Codes><Organization></Codes>");
  const AutomationError broken = ErrorOf([&] { codes.GetTWCode("ACME", "Taxonomy"); });
  EXPECT_EQ(broken.number(), 14);  // pugixml: end element mismatch
  EXPECT_EQ(broken.description(), "Error Loading Tanwick Codes: \r\nStart-end tags mismatch");

  // Read anew on every call: a repaired file answers at once.
  WriteCodes(kCodes);
  EXPECT_EQ(codes.GetTWCode("ACME", "Taxonomy"), "207Q00000X");
}

TEST_F(CodesFixture, SingleByteCodePageFileReadsAsText) {
  WriteCodes(
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
      "<C><Organization><PrivOrgID>N\xD1</PrivOrgID><Name>Pe\xF1"
      "a</Name></Organization></C>");
  EXPECT_EQ(codes.GetTWCode("N\u00D1", "Name"), "Pe\u00F1a");
}

TEST(CodesRegistry, CreatedByProgrammaticIdentifier) {
  auto codes = CreateObjectAs<CTWCodes>("TWSettFile.CTWCodes");
  ASSERT_NE(codes, nullptr);
}
