// Values and claims that used to give interchanges a payer rejects.
#include <gtest/gtest.h>

#include "ClaimsFixture.h"
#include "ErrorOf.h"
#include "platform/AutomationError.h"
#include "x12utils/UnjoinedClaims.h"
#include "x12utils/X12Characters.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/X12Validator.h"

using namespace halcyra::platform;
using namespace halcyra::x12utils;

namespace {

// Joins every problem ValidateX12 reports, one per line, so a test can search the whole text for a
// segment id or word. A document with no problems gives an empty string.
std::string Problems(const X12SegmentDocument& document) {
  std::string lines;
  for (const X12Problem& problem : ValidateX12(document)) lines += problem.Line() + "\n";
  return lines;
}

// Columns that give a claim another payer, 1003, and another subscriber, member 501, with
// responsibility 1. Cases layer more columns on top with With.
const ClaimsFixture::Row kOtherPayer{
    {"SecondaryPayerID", 1003}, {"SecondaryInsuredID", 501}, {"SecPayerIDResp", 1}};

// Takes row by value and overwrites or adds each column of more, so a shared row such as
// kOtherPayer is never changed. With(kOtherPayer, {{"SecPayerIDResp", 7}}) keeps the payer and
// subscriber but replaces responsibility 1 with 7.
ClaimsFixture::Row With(ClaimsFixture::Row row, const ClaimsFixture::Row& more) {
  for (const auto& [column, value] : more) row[column] = value;
  return row;
}

}  // namespace

TEST(BuilderFaults, ValuesAreCleaned) {
  // Each raw value is paired with its cleaned form. Delimiters and control characters become
  // spaces and the ends are trimmed, so "B: REAR~DOOR" gives "B  REAR DOOR" and "caf\xE9" gives
  // "caf". Accented letters and ligatures become plain capitals, and characters outside the sets
  // are dropped.
  const struct {
    const char* value;
    const char* clean;
  } cases[] = {
      {"B: REAR~DOOR", "B  REAR DOOR"},
      {"FIRST*SECOND", "FIRST SECOND"},
      {"line one\r\n\tline two", "line one   line two"},
      {"  padded  ", "padded"},
      {"JOSÉ NÚÑEZ", "JOSE NUNEZ"},
      {"josé", "josE"},  // upper case comes with the document's finish
      {"Straße Œuvre Łódź", "StraSSe OEuvre LOdZ"},
      {"E\xCC\x81MILE", "EMILE"},  // a combining accent is dropped
      {"caf\xE9", "caf"},          // not UTF-8: the byte becomes a space
      {"SMITH & SONS <O'HARA>", "SMITH & SONS <O'HARA>"},
      {"^`\x7F", ""},
      {"\xE2\x82\xAC 5", "5"},  // a symbol outside the sets
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanX12Value(c.value), c.clean) << c.value;
    // The cleaned value must also pass IsCleanX12Value, so cleaning and the check agree on the
    // character sets.
    EXPECT_TRUE(IsCleanX12Value(CleanX12Value(c.value))) << c.value;
  }
}

TEST(BuilderFaults, DelimitersInValuesKeepSegmentsWhole) {
  // Each case names a claim shape and gives extra claim columns, text the segments must contain,
  // text they must not contain, and optional setup SQL. In the SV5 case below, for instance, SV1
  // must be present and SV5 absent.
  const SegmentCase cases[] = {
      {"a delimiter in an address",
       {},
       {"N3*B  REAR DOOR*UNIT 4\n"},
       {},
       "UPDATE Members SET AddressLine1 = 'B: REAR~DOOR', AddressLine2 = ' UNIT*4 ' "
       "WHERE MemberID = 500"},
      {"accented names",
       {},
       {"NM1*IL*1*NUNEZ*JOSE*M***MI*ACM500\n"},
       {},
       "UPDATE Members SET LastName = 'Núñez', FirstName = 'José' WHERE MemberID = 500"},
      {"a note with line breaks",
       {{"Remarks", "CALL FIRST\r\n\tTHEN FAX"}},
       {"NTE*ADD*CALL FIRST   THEN FAX\n"},
       {}},
      {"a note of control characters only", {{"Remarks", "\r\n"}}, {}, {"NTE"}},
  };
  // CheckSegmentCase runs each case on its own; the fixture below then validates one whole
  // document.
  for (const auto& c : cases) CheckSegmentCase(c);

  // Counts stay right: the validator finds no broken segment or count.
  ClaimsFixture fixture;
  fixture.Sql("UPDATE Members SET AddressLine1 = 'B: REAR~DOOR' WHERE MemberID = 500");
  // The same claim carries a cleaned address and a note full of delimiters, so the validator sees
  // several cleaned values in one interchange.
  fixture.InsertClaim(1, {{"Remarks", "A*B:C~D\nE"}});
  fixture.Sql(
      "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, Measure, DaysOrUnits, "
      "DiagnosisCodeID, ServiceDateFrom, ServiceDateTo) VALUES (1, 1, '99213', 150, 'UN', 1, 1, "
      "'2026-11-02', '2026-11-03')");
  fixture.Build();
  const std::string text = X12TextFromDocument(fixture.Document());
  // In the note "A*B:C~D\nE", each delimiter and the newline becomes one space, giving "A B C D
  // E", and the segment still ends at its own terminator.
  EXPECT_NE(text.find("NTE*ADD*A B C D E~"), std::string::npos) << text;
  const std::string problems = Problems(fixture.Document());
  // A segment split by a stray terminator would make SE01's segment count disagree with the
  // segments the validator counts.
  EXPECT_EQ(problems.find("SE01"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("character"), std::string::npos) << problems;
}

TEST(BuilderFaults, SegmentsThatWouldBreakTheirSyntaxAreLeftOut) {
  // A line whose data leaves SV5 without its quantity. The case expects SV1 and PWK to be written
  // and SV5 to be left out.
  const std::string sv5_without_quantity =
      "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, Measure, DaysOrUnits, "
      "DiagnosisCodeID, ServiceDateFrom, ServiceDateTo, CMNType, DMERCCategory) VALUES (1, 1, "
      "'E0601', 10, 'UN', 1, 1, '2026-11-02', '2026-11-03', 'I', '09');";
  // Form 484.2 has two fields: 01 of type 1 answered 'Y', and 05 of type 7 answered 'ODD'. The
  // case expects FRM*01*Y to be kept and FRM*05 to be left out.
  const std::string unknown_form_type =
      "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, Measure, DaysOrUnits, "
      "DiagnosisCodeID, ServiceDateFrom, ServiceDateTo, CMNType, DMERCCategory, DMERCInfoID) "
      "VALUES (1, 1, 'E0601', 10, 'UN', 1, 1, '2026-11-02', '2026-11-03', 'I', '05', 70);"
      "INSERT INTO DMERCForms (FormID, Code) VALUES (9, '484.2');"
      "INSERT INTO DMERCFormsFields (FormID, FieldID, Code, Type) VALUES (9, 1, '01', 1), "
      "(9, 2, '05', 7);"
      "INSERT INTO DMERCFormsValues (FormID, FieldID, DMERCInfoID, FieldValue) VALUES "
      "(9, 1, 70, 'Y'), (9, 2, 70, 'ODD');";
  // The c_str pointers stay valid because both strings live until the end of this test.
  const SegmentCase cases[] = {
      {"an other subscriber without birth date: no DMG in 2320",
       kOtherPayer,
       {"OI***Y*B**Y"},
       {"DMG***M", "DMG*D8**M"},
       "UPDATE Members SET BirthDate = NULL WHERE MemberID = 501"},
      {"SV5 without its quantity",
       {},
       {"SV1*HC:E0601", "PWK*CT*NS"},
       {"SV5"},
       sv5_without_quantity.c_str()},
      {"a form answer of unknown type",
       {},
       {"LQ*UT*484.2\nFRM*01*Y\n"},
       {"FRM*05"},
       unknown_form_type.c_str()},
  };
  for (const auto& c : cases) CheckSegmentCase(c);

  // SE01 counts what is written.
  ClaimsFixture fixture;
  // The same script feeds a full build, so SE01 must count only the segments actually written, not
  // the dropped FRM.
  fixture.Db().ExecuteScript(unknown_form_type);
  // ClaimTotal 10.0 matches the single line's charge of 10.
  fixture.InsertClaim(1, {{"ClaimTotal", 10.0}});
  fixture.Build();
  const std::string problems = Problems(fixture.Document());
  EXPECT_EQ(problems.find("SE01"), std::string::npos) << problems;
  // Neither DMG nor FRM may draw a problem: each is left out whole rather than written broken.
  EXPECT_EQ(problems.find("DMG"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("FRM"), std::string::npos) << problems;
}

TEST(BuilderFaults, ClaimsWithoutTheirPayersAreInconsistent) {
  // Each claim either lacks a payer or subscriber its responsibility calls for, or has a
  // responsibility number the builder refuses: 4 or 0 on the claim, 7 on the other payer. `named`
  // is text the refusal must contain.
  const struct {
    const char* name;
    ClaimsFixture::Row claim;
    const char* named;
  } cases[] = {
      {"secondary claim, no other payer", {{"PriPayerIDResp", 2}}, "later payer"},
      {"tertiary claim, other payer 0",
       {{"PriPayerIDResp", 3}, {"SecondaryPayerID", 0}},
       "later payer"},
      {"secondary claim, other subscriber missing",
       With(kOtherPayer, {{"PriPayerIDResp", 2}, {"SecondaryInsuredID", 999}}),
       "other payer or other subscriber"},
      {"responsibility 4", {{"PriPayerIDResp", 4}}, "payer responsibility 4"},
      {"responsibility 0", {{"PriPayerIDResp", 0}}, "payer responsibility 0"},
      {"other payer's responsibility 7", With(kOtherPayer, {{"SecPayerIDResp", 7}}),
       "other payer responsibility 7"},
  };
  // A new fixture per case, so no claim from an earlier case is built.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimsFixture fixture;
    fixture.InsertClaim(1, c.claim);
    // ErrorOf returns the AutomationError the build threw. Its number must be kInconsistentBatch,
    // and its description must name claim 1 and what it lacks.
    const AutomationError error = ErrorOf([&] { fixture.Build(); });
    EXPECT_EQ(error.number(), kInconsistentBatch.number) << error.what();
    EXPECT_NE(error.description().find("claim 1"), std::string::npos) << error.description();
    EXPECT_NE(error.description().find(c.named), std::string::npos) << error.description();
    // The front end's description names the same claim.
    const std::string described = m837Data::DescribeUnjoinedClaims(fixture.Db(), 1);
    EXPECT_NE(described.find("claim 1"), std::string::npos) << described;
  }

  // A complete secondary claim is no problem for either.
  ClaimsFixture fixture;
  // kOtherPayer with responsibility 2 supplies both the other payer and the other subscriber. The
  // build succeeds, and the empty description means no claim fails to join.
  fixture.InsertClaim(1, With(kOtherPayer, {{"PriPayerIDResp", 2}}));
  EXPECT_NO_THROW(fixture.Build());
  EXPECT_EQ(m837Data::DescribeUnjoinedClaims(fixture.Db(), 1), "");
}

// A loop is named by its NM1: a name with nothing X12 can carry (letters outside its
// character sets, only delimiters, blank) would leave the NM1 out and the loop's other
// segments under the loop before; a demographic segment without its birth date is
// broken. Such a claim is refused as inconsistent, named with what it lacks.
TEST(BuilderFaults, ClaimsWhoseLoopsCannotBeWrittenWholeAreRefused) {
  // Insured 501 and patient 502 with relationship 19, so the patient and the subscriber are
  // different members.
  const ClaimsFixture::Row dependent{
      {"InsuredID", 501}, {"PatientID", 502}, {"InsuredPatientRelation", "19"}};
  // Each case pairs a loop with the claim columns that bring it in, a setup whose single ? is
  // replaced by the quoted name, and the text the refusal must start with.
  const struct {
    const char* loop;
    ClaimsFixture::Row claim;
    const char* setup;  // ? is the name
    const char* named;
  } cases[] = {
      {"subscriber (2010BA)",
       {},
       "UPDATE Members SET LastName = ? WHERE MemberID = 500",
       "the subscriber's last name (InsuredLastName)"},
      {"patient (2010CA)", dependent, "UPDATE Members SET LastName = ? WHERE MemberID = 502",
       "the patient's last name (PatientLastName)"},
      {"other subscriber (2330A)", kOtherPayer,
       "UPDATE Members SET LastName = ? WHERE MemberID = 501", "the other subscriber's last name"},
      {"referring provider (2310A)",
       {{"ReferringProviderID", 103}},
       "UPDATE MasterProviders SET LastName = ? WHERE ProviderID = 103",
       "the referring provider's last name (MasterProviders LastName of provider 103)"},
      {"rendering provider (2310B)",
       {{"RenderingProviderID", 102}, {"RendProvPayerInfo", 1002}},
       "UPDATE MasterProviders SET LastName = ? WHERE ProviderID = 102",
       "the rendering provider's last name (RenProvLastName)"},
      {"billing provider (2010AA)",
       {},
       "UPDATE MasterProviders SET LastName = ? WHERE ProviderID = 100",
       "the billing provider's last name"},
      {"ordering provider (2420E)",
       {},
       "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, Measure, "
       "DaysOrUnits, DiagnosisCodeID, ServiceDateFrom, ServiceDateTo, OrderingProviderID) "
       "VALUES (1, 1, '99213', 150, 'UN', 1, 1, '2026-11-02', '2026-11-02', 103);"
       "UPDATE MasterProviders SET LastName = ? WHERE ProviderID = 103",
       "line 1: the ordering provider's last name"},
      {"service facility with an address (2310D)",
       {{"OtherFacilityType", "FA"}, {"OtherFacilityAddress", "41 North Ave"}},
       "UPDATE Claims SET OtherFacilityName = ?",
       "the service facility's name"},
  };
  // A character outside the sets, only delimiters, and only spaces. Each of the three names is
  // tried on every loop with a fresh fixture.
  for (const char* name : {"王", "*:~", "   "}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.loop) + ", name '" + name + "'");
      ClaimsFixture fixture;
      fixture.InsertClaim(1, c.claim);
      std::string setup = c.setup;
      // Only the first ? is replaced; the ordering case has its one ? in its second statement.
      // None of the three names contains a quote, so pasting a name between quotes keeps the SQL
      // valid.
      const auto mark = setup.find('?');
      setup.replace(mark, 1, "'" + std::string(name) + "'");
      fixture.Db().ExecuteScript(setup);
      const AutomationError error = ErrorOf([&] { fixture.Build(); });
      EXPECT_EQ(error.number(), kInconsistentBatch.number) << error.what();
      // RefusedClaim takes the claim text out of the error. It must start with "claim 1 (PCN1): "
      // and the case's named field, and it must also state the reason.
      const std::string refused = m837Data::RefusedClaim(error);
      EXPECT_TRUE(refused.starts_with(std::string("claim 1 (PCN1): ") + c.named)) << refused;
      EXPECT_NE(refused.find("has no character X12 can carry"), std::string::npos) << refused;
      // It joins: the builder itself names it.
      EXPECT_EQ(m837Data::DescribeUnjoinedClaims(fixture.Db(), 1), "");
    }
  }

  // A NULL birth date for the member the demographic segment describes: the subscriber when the
  // subscriber is the patient, otherwise dependent patient 502.
  const struct {
    const char* name;
    ClaimsFixture::Row claim;
    const char* setup;
    const char* named;
  } birth_dates[] = {
      {"subscriber who is the patient",
       {},
       "UPDATE Members SET BirthDate = NULL WHERE MemberID = 500",
       "the subscriber's birth date (InsuredBirthDate; the subscriber is the patient) is missing"},
      {"patient", dependent, "UPDATE Members SET BirthDate = NULL WHERE MemberID = 502",
       "the patient's birth date (PatientBirthDate) is missing"},
  };
  for (const auto& c : birth_dates) {
    SCOPED_TRACE(c.name);
    ClaimsFixture fixture;
    fixture.InsertClaim(1, c.claim);
    fixture.Sql(c.setup);
    const AutomationError error = ErrorOf([&] { fixture.Build(); });
    // Here the whole refused text must match exactly, not just its start.
    EXPECT_EQ(m837Data::RefusedClaim(error), std::string("claim 1 (PCN1): ") + c.named)
        << error.description();
  }

  // The sound claims of the same shapes are built.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    ClaimsFixture fixture;
    ClaimsFixture::Row claim = c.claim;
    // The facility case gets its name only through its setup, which is skipped here, so a usable
    // name is put in the claim directly.
    if (claim.count("OtherFacilityType") > 0) claim["OtherFacilityName"] = "North Clinic";
    fixture.InsertClaim(1, claim);
    // The ordering provider is referenced only by a service line, so only the setup's first
    // statement, up to the first ;, is run and the renaming statement is dropped. The other cases
    // skip setup, so their names stay as the fixture created them.
    if (std::string(c.loop).starts_with("ordering"))
      fixture.Db().ExecuteScript(std::string(c.setup).substr(0, std::string(c.setup).find(';')));
    // Every shape must build without throwing once its names are left as created.
    EXPECT_NO_THROW(fixture.Build());
  }
}
