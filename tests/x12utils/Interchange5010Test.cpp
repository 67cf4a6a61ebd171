// The 005010X222A1 interchange: the golden batch and the claims it refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ClaimsFixture.h"
#include "DemoProfile.h"
#include "ErrorOf.h"
#include "FileText.h"
#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/X12Validator.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::x12utils;
using m837Data::X12Version;
namespace database = halcyra::platform::database;
namespace demodata = halcyra::demodata;

namespace {

// The practice as a 5010 payer takes it: NPIs with valid check digits, nine-digit
// billing ZIP codes, a pay-to address apart from the clinic's.
constexpr const char* kPractice5010 = R"SQL(
UPDATE MasterProviders SET ZipCode = '04101-1234' WHERE ProviderID = 100;
UPDATE MasterProviders SET ZipCode = '044011234', NPINumber = '1245319599',
  PayToAddressLine1 = 'PO Box 881', PayToCity = 'Bangor', PayToState = 'ME',
  PayToZipCode = '044020881' WHERE ProviderID = 101;
UPDATE MasterProviders SET NPINumber = '1333222119' WHERE ProviderID = 102;
UPDATE MasterProviders SET NPINumber = '1555666779' WHERE ProviderID = 103;
UPDATE PayerInfo SET Qualifier = 'G2' WHERE PayerInfoID = 1002;
UPDATE OutsideFacilities SET ZipCode = '041015555';
)SQL";

void AddLine(ClaimsFixture& fixture, long claim, long line, const char* procedure, const char* from,
             const char* to, const ClaimsFixture::Row& more = {}) {
  ClaimsFixture::Row row{
      {"ClaimID", claim},     {"LineID", line},          {"ProcedureCode", procedure},
      {"Charges", 100},       {"Measure", "UN"},         {"DaysOrUnits", 1},
      {"DiagnosisCodeID", 1}, {"ServiceDateFrom", from}, {"ServiceDateTo", to}};
  for (const auto& [column, value] : more) row[column] = value;
  fixture.Insert("ClaimsDetails", row);
}

// Four claims of batch 1, one for each loop kind 5010 has:
// 1. The subscriber is the patient, billed and rendered by one doctor by NPI, a
//    referring provider, a line at an outside facility with a purchased service and an
//    ordering provider; ICD-10 codes, one stored with its dot.
// 2. A dependent billed to the secondary payer: other subscriber and payer with the
//    amounts paid, noncovered and left to the patient, line adjudication with CAS, a
//    service facility by NPI, a resubmission.
// 3. A clinic billing Medicare for one of its doctors, paid at another address, with
//    spinal, ambulance and DME data and a facility typed on the claim.
// 4. Services of September 2015, still coded in ICD-9.
void FillGoldenBatch(ClaimsFixture& fixture) {
  fixture.Db().ExecuteScript(kPractice5010);
  fixture.Db().ExecuteScript(R"SQL(
INSERT INTO OutsideFacilities (OutsideFacilityID, FacilityType, FacilityName, Address, City,
  State, ZipCode, PrimaryID, PrimaryIDQual, CLIANumber, PurchServProvNumber)
  VALUES (900, 'FA', 'Coastal Imaging', '3 Dock Sq', 'Portland', 'ME', '041015555', '24-555',
          '24', '05D7777777', 'PS12345'),
         (901, '77', 'Harbor Surgery Center', '8 Wharf St', 'Portland', 'ME', '041015555',
          '1444555662', 'XX', NULL, NULL);
)SQL");

  fixture.InsertClaim(1, {{"ClaimTotal", 300},
                          {"ReferringProviderID", 103},
                          {"DateOfCurrent", "2026-11-20 00:00:00"},
                          {"SimiliarIllnessDate", "2026-10-01 00:00:00"},
                          {"DiagCode1", "I10"},
                          {"DiagCode2", "E11.9"},
                          {"Remarks", "Patient's first visit"}});
  AddLine(fixture, 1, 1, "99213", "2026-11-20", "2026-11-20",
          {{"ProcedureModifier1", "25"}, {"DiagnosisCodeID2", 2}, {"Emergency", 1}});
  AddLine(fixture, 1, 2, "71046", "2026-11-20", "2026-11-21", {{"OutsideFacilityID", 900}});
  AddLine(fixture, 1, 3, "80053", "2026-11-20", "2026-11-20",
          {{"OrderingProviderID", 103}, {"DaysOrUnits", 2}});

  fixture.InsertClaim(2, {{"InsuredID", 501},
                          {"PatientID", 502},
                          {"InsuredPatientRelation", "19"},
                          {"PriPayerIDResp", 2},
                          {"SecondaryPayerID", 1003},
                          {"SecondaryInsuredID", 501},
                          {"SecPayerIDResp", 1},
                          {"FilingIndicatorSec", "CI"},
                          {"SecondaryPayerOtherID", "BR-OTHER"},
                          {"SecondaryPayerOtherIDQual", "2U"},
                          {"OtherFacilityID", 901},
                          {"ClaimTotal", 310},
                          {"COBNoncoveredAmt", 20},
                          {"COBPatientLiabilityAmt", 15},
                          {"CondRelAutoAccident", 1},
                          {"CondRelAutoAccidentState", "ME"},
                          {"DateOfCurrent", "2026-10-30 00:00:00"},
                          {"MedicaidResubmitCode", "ORIG-1"},
                          {"DiagCode1", "S52.521A"},
                          {"DiagCode2", "S134XXA"}});
  AddLine(fixture, 2, 1, "99284", "2026-11-01", "2026-11-01",
          {{"Charges", 250},
           {"COBOTAFAmt", 200},
           {"COBAlwdAmt", 180},
           {"COBPaidAmt", 150},
           {"COBPaidDate", "2026-11-25"}});
  AddLine(fixture, 2, 2, "12001", "2026-11-01", "2026-11-01",
          {{"Charges", 60},
           {"DiagnosisCodeID", 2},
           {"COBOTAFAmt", 50},
           {"COBAlwdAmt", 45},
           {"COBPaidAmt", 40},
           {"COBPaidDate", "2026-11-22"}});
  fixture.Insert(
      "ClaimsDetailsCAS",
      {{"ClaimID", 2}, {"LineID", 1}, {"GroupCode", "CO"}, {"CodeValue", "45"}, {"Amount", 85}});
  fixture.Insert(
      "ClaimsDetailsCAS",
      {{"ClaimID", 2}, {"LineID", 1}, {"GroupCode", "PR"}, {"CodeValue", "3"}, {"Amount", 15}});
  fixture.Insert(
      "ClaimsDetailsCAS",
      {{"ClaimID", 2}, {"LineID", 2}, {"GroupCode", "CO"}, {"CodeValue", "45"}, {"Amount", 20}});

  fixture.InsertClaim(3, {{"PayerID", 1001},
                          {"BillingProviderID", 101},
                          {"RenderingProviderID", 102},
                          {"RendProvPayerInfo", 1002},
                          {"FilingIndicator", "MB"},
                          {"ClaimTotal", 388},
                          {"OtherFacilityType", "FA"},
                          {"OtherFacilityName", "Home Care Depot"},
                          {"OtherFacilityAddress", "100 Mill Rd"},
                          {"OtherFacilityCity", "Bangor"},
                          {"OtherFacilityState", "ME"},
                          {"OtherFacilityZipCode", "044015678"},
                          {"SpinalConditionCode", "A"},
                          {"SpinalCondDesc", "subluxation"},
                          {"SpinalXRays", "0"},
                          {"SpinalInitTreatDate", "2026-10-05 00:00:00"},
                          {"AmbTranspCode", "A"},
                          {"AmbPatientWeight", "170"},
                          {"AmbTranspReason", "A"},
                          {"AmbTranspDistance", "8"},
                          {"AmbPatientCod", "01"},
                          {"DiagCode1", "M5416"}});
  AddLine(fixture, 3, 1, "E0260", "2026-11-01", "2026-11-30",
          {{"ProcedureModifier1", "RR"},
           {"Charges", 188},
           {"CMNType", "I"},
           {"CMNDaysMN", "99"},
           {"CMNRentAmt", 188},
           {"CMNPurchAmt", 1500},
           {"CMNRentFrq", "4"},
           {"CMNMonthsDME", "6"},
           {"CMNBeginDate", "2026-05-01"},
           {"DMERCCategory", "09"}});
  AddLine(fixture, 3, 2, "E1390", "2026-11-01", "2026-11-30",
          {{"Charges", 200},
           {"CMNType", "R"},
           {"CMNMonthsDME", "12"},
           {"DMERCCategory", "11"},
           {"DMERCBloodTest", "1"},
           {"DMERCBloodTestQty", "55"},
           {"DMERCOxyTestResult", "2"},
           {"DMERCBloodTestDate", "2026-10-15"}});

  fixture.InsertClaim(4, {{"ClaimTotal", 90}, {"DiagCode1", "401.9"}, {"DiagCode2", "V5861"}});
  AddLine(fixture, 4, 1, "99212", "2015-09-28", "2015-09-30", {{"Charges", 90}});
}

// The elements of X12 text's segments whose ID is `id`, one vector a segment.
std::vector<std::vector<std::string>> SegmentsOf(const std::string& x12, const std::string& id) {
  std::vector<std::vector<std::string>> found;
  std::istringstream lines(x12);
  for (std::string line; std::getline(lines, line, '~');) {
    while (!line.empty() && line.front() == '\n') line.erase(0, 1);
    std::vector<std::string> elements;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '*');) elements.push_back(part);
    if (!elements.empty() && elements[0] == id) found.push_back(elements);
  }
  return found;
}

// The NPI check digit: Luhn over the number with the 80840 prefix.
bool HasNpiCheckDigit(const std::string& npi) {
  if (npi.size() != 10) return false;
  const std::string digits = "80840" + npi;
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    int digit = digits[digits.size() - 1 - i] - '0';
    if (i % 2 == 1) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  return sum % 10 == 0;
}

std::string Build5010Text(ClaimsFixture& fixture) {
  fixture.SetVersion(X12Version::k5010);
  fixture.Build();
  return X12TextFromDocument(fixture.Document());
}

}  // namespace

// The golden interchange was read segment by segment against the 005010X222A1 guide;
// HALCYRA_UPDATE_GOLDEN=1 rewrites it after a deliberate change, for another review.
TEST(Interchange5010, GoldenBatch) {
  ClaimsFixture fixture;
  FillGoldenBatch(fixture);
  const std::string actual = Build5010Text(fixture);
  const std::string path = std::string(HALCYRA_X12_GOLDEN_DIR) + "/interchange5010.x12";
  if (const char* update = std::getenv("HALCYRA_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << actual;
    GTEST_SKIP() << "golden interchange rewritten: " << path;
  }
  const std::string expected = ReadWholeFile(path);
  ASSERT_FALSE(expected.empty()) << "missing " << path;
  EXPECT_EQ(actual, expected);
  // A payer's front end finds nothing to reject in it.
  for (const X12Problem& problem : ValidateX12(fixture.Document())) ADD_FAILURE() << problem.Line();
}

// A context that built a 5010 interchange builds the next 4010 one as 4010.
TEST(Interchange5010, TheVersionIsTheProfilesForEachInterchange) {
  ClaimsFixture fixture;
  fixture.Db().ExecuteScript(kPractice5010);
  fixture.InsertClaim(1, {{"DiagCode1", "I10"}});
  mX12Utils::LoadFieldCatalogue();
  m837Data::InterchangeContext context;
  std::string control_number;
  m837Data::InterchangeProfile profile = fixture.Profile();
  for (const X12Version version : {X12Version::k5010, X12Version::k4010}) {
    profile.Version = version;
    mCreateFileFunctions::CreateX12Document(context.Document, "harbor01");
    const std::string x12 =
        X12TextFromDocument(m837Data::BuildInterchange(context, profile, 1, control_number));
    const bool is5010 = version == X12Version::k5010;
    EXPECT_EQ(x12.find("*^*00501*") != std::string::npos, is5010) << x12;
    EXPECT_EQ(x12.find("HI*ABK:I10~") != std::string::npos, is5010) << x12;
    EXPECT_EQ(x12.find("*U*00401*") != std::string::npos, !is5010) << x12;
    EXPECT_EQ(x12.find("REF*87*004010X098A1~") != std::string::npos, !is5010) << x12;
  }
}

// Values 5010 needs that 4010 data may lack: the claim is named and nothing is sent.
TEST(Interchange5010, ClaimsLackingA5010ValueAreNamed) {
  const struct {
    const char* name;
    const char* setup;
    ClaimsFixture::Row claim;
    const char* named;
  } cases[] = {
      {"billing provider without an NPI",
       "UPDATE MasterProviders SET NPINumber = NULL;",
       {},
       "the billing provider's NPI (MasterProviders NPINumber) '' is not ten digits"},
      {"billing provider at a PO box",
       "UPDATE MasterProviders SET AddressLine1 = 'P.O. Box 12';",
       {},
       "the billing provider's street address (MasterProviders AddressLine1) is missing or a post "
       "office box: "
       "'P.O. Box 12'"},
      {"five-digit billing ZIP",
       "UPDATE MasterProviders SET ZipCode = '04101';",
       {},
       "the billing provider's ZIP code (MasterProviders ZipCode) '04101' does not have nine "
       "digits"},
      {"billing provider without a tax identifier type",
       "UPDATE MasterProviders SET EtinType = 'XX';",
       {},
       "the billing provider's tax identifier (MasterProviders ETIN with EtinType 24 or 34) is "
       "missing"},
      {"no claim filing indicator",
       "",
       {{"FilingIndicator", ""}},
       "the claim filing indicator (FilingIndicator) is missing"},
      {"an ICD-9 code on a 2026 claim",
       "",
       {{"DiagCode1", "4019"}},
       "diagnosis 1 '4019' (DiagCode1) is not an ICD-10-CM (services from 2015-10-01 on) code"},
      {"an ICD-10 code on a 2014 claim",
       "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, ServiceDateFrom, "
       "ServiceDateTo) VALUES (1, 1, '99213', 50, '2014-05-01', '2014-05-01');",
       {{"DiagCode1", "I10"}},
       "diagnosis 1 'I10' (DiagCode1) is not an ICD-9-CM (services before 2015-10-01) code"},
      {"a release code 5010 does not have",
       "UPDATE Members SET InfoReleaseCode = 'A';",
       {},
       "the release of information code (Members InfoReleaseCode) 'A' is not I or Y"},
      {"no assignment code",
       "UPDATE MasterProviders SET MedicareAssignment = NULL;",
       {},
       "the assignment code (MasterProviders MedicareAssignment) '' is not A, B or C"},
      {"other payer without a filing indicator",
       "",
       {{"SecondaryPayerID", 1003}, {"SecondaryInsuredID", 501}, {"SecPayerIDResp", 1}},
       "the other payer's claim filing indicator (FilingIndicatorSec) is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimsFixture fixture;
    fixture.Db().ExecuteScript(kPractice5010);
    if (*c.setup) fixture.Db().ExecuteScript(c.setup);
    ClaimsFixture::Row claim{{"DiagCode1", "I10"}};
    for (const auto& [column, value] : c.claim) claim[column] = value;
    fixture.InsertClaim(1, claim);
    fixture.SetVersion(X12Version::k5010);
    const AutomationError error = ErrorOf([&] { fixture.Build(); });
    EXPECT_EQ(error.number(), kInconsistentBatch);
    EXPECT_EQ(error.description(), std::string("Inconsistent batch: claim 1 (PCN1): ") + c.named);
  }
}

// The same practice builds in 4010 exactly as it did, five-digit ZIP and ICD-9 alike.
TEST(Interchange5010, FourTenDataStaysValidIn4010) {
  const SegmentCase cases[] = {
      {"4010 keeps its qualifiers and payer identifier",
       {},
       {"PRV*BI*ZZ*207Q00000X", "REF*1C*B12345", "HI*BK:4019", "CLM*PCN1*150***11::1*Y*A*Y*Y*B"},
       {"PRV*BI*PXC", "HI*ABK"}},
      {"5010 billing provider, pay-to address and claim",
       {{"DiagCode1", "I10"}},
       {"PRV*BI*PXC*207Q00000X", "NM1*85*1*DOE*JANE*Q**MD*XX*1234567893",
        "N4*PORTLAND*ME*041011234", "REF*EI*111223333", "NM1*87*1", "N3*PO BOX 881",
        "CLM*PCN1*150***11:B:1*Y*A*Y*Y", "HI*ABK:I10"},
       {"REF*1C*B12345", "REF*87", "PRV*BI*ZZ", "CLM*PCN1*150***11:B:1*Y*A*Y*Y*B"},
       "UPDATE MasterProviders SET ZipCode = '041011234', PayToAddressLine1 = 'PO Box 881', "
       "PayToCity = 'Portland', PayToState = 'ME', PayToZipCode = '04112';",
       X12Version::k5010},
      {"5010 without a separate pay-to address",
       {{"DiagCode1", "I10"}},
       {"N4*PORTLAND*ME*041011234"},
       {"NM1*87"},
       "UPDATE MasterProviders SET ZipCode = '041011234', PayToAddressLine1 = '12 Harbor Way', "
       "PayToAddressLine2 = 'Suite 4', PayToCity = 'Portland', PayToZipCode = '04101-1234';",
       X12Version::k5010},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

// Demo databases made for 5010 bill whole in 5010, with the faults asked for planted
// as in 4010: NPIs with check digits, nine-digit billing ZIP codes, ICD-10 codes.
TEST(Interchange5010, DemoDatabasesBillIn5010) {
  mX12Utils::LoadFieldCatalogue();
  const struct {
    const char* name;
    bool rejections;
    bool invalid_shapes;
  } cases[] = {
      {"default", false, false}, {"rejections", true, false}, {"invalid shapes", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    demodata::DemoDataOptions options{11, 150, 50, 20261216, c.invalid_shapes, c.rejections};
    demodata::DemoDataSummary made4010 =
        demodata::GenerateDemoDatabase(folder.File("a.db"), options);
    options.x12_version = X12Version::k5010;
    const demodata::DemoDataSummary made =
        demodata::GenerateDemoDatabase(folder.File("b.db"), options);
    EXPECT_EQ(made.x12_version, X12Version::k5010);

    // The same claims and faults: totals, claim numbers and lines agree.
    const auto faults = [&](const std::string& path) {
      database::Connection connection(demodata::ConnectionStringFor(path));
      std::string rows;
      for (auto r = connection.OpenRecordset(
               "SELECT ClaimNumber, ClaimTotal, (SELECT COUNT(*) FROM ClaimsDetails D WHERE "
               "D.ClaimID = C.ClaimID AND D.ProcedureCode = '') FROM Claims C ORDER BY ClaimID");
           !r.IsEOF(); r.MoveNext())
        rows += r.Field(0) + "|" + r.Field(1) + "|" + r.Field(2) + "\n";
      return rows;
    };
    EXPECT_EQ(faults(folder.File("a.db")), faults(folder.File("b.db")));
    EXPECT_EQ(made.lines, made4010.lines);

    for (const int batch : made.batch_ids) {
      m837Data::InterchangeContext context;
      context.Document.Create("demo", "halcyralink", "1.0.0", "2.6.1.0");
      std::string control_number;
      const std::string x12 = X12TextFromDocument(m837Data::BuildInterchange(
          context, DemoProfile(made, folder.File("b.db"), "000000042"), batch, control_number));
      for (const auto& nm1 : SegmentsOf(x12, "NM1"))
        if (nm1.size() > 9 && nm1[8] == "XX") {
          EXPECT_TRUE(HasNpiCheckDigit(nm1[9])) << nm1[9];
        }
      for (const auto& hi : SegmentsOf(x12, "HI"))
        for (std::size_t i = 1; i < hi.size(); ++i) {
          if (hi[i].empty()) continue;  // a diagnosis left out between two
          const std::string code = hi[i].substr(hi[i].find(':') + 1);
          EXPECT_TRUE(hi[i].starts_with("AB")) << hi[i];
          EXPECT_TRUE(code.size() <= 7 && std::isalpha(static_cast<unsigned char>(code[0])) &&
                      code.find('.') == std::string::npos)
              << code;
        }
      // Every billing provider's address: a street and all nine digits.
      std::istringstream lines(x12);
      bool billing = false;
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("NM1*85*")) billing = true;
        if (billing && line.starts_with("N4*")) {
          const std::string zip = SegmentsOf(line, "N4").at(0).at(3);
          EXPECT_EQ(zip.size(), 9u) << line;
          billing = false;
        }
      }
    }
  }
}
