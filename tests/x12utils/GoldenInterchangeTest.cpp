#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ClaimsFixture.h"
#include "InterchangeBytes.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/mX12Utils.h"

namespace {

// Three claims of batch 1.
// 1. The subscriber is the patient; the billing person renders under the same
//    enrolment; a referring provider; lines with diagnosis pointers, a purchased
//    service and an ordering provider.
// 2. A dependent billed to the secondary payer: other subscriber and payer, line
//    adjustments in CAS runs, a service facility by reference, a resubmission.
// 3. An organisation billing a Medicare claim rendered by one of its doctors, with
//    spinal and ambulance data, DMERC lines of categories 09 and 11 with a
//    certificate form, and a service facility typed on the claim.
void FillGoldenBatch(ClaimsFixture& fixture) {
  fixture.Db().ExecuteScript(R"SQL(
INSERT INTO OutsideFacilities (OutsideFacilityID, FacilityType, FacilityName, Address, City,
  State, ZipCode, PrimaryID, PrimaryIDQual, SecondaryID, SecondaryIDQual, CLIANumber,
  PurchServProvNumber)
  VALUES (900, 'FA', 'Coastal Imaging', '3 Dock Sq', 'Portland', 'ME', '04101', '24-555',
          '24', NULL, NULL, '05D7777777', 'PS12345'),
         (901, '77', 'Harbor Surgery Center', '8 Wharf St', 'Portland', 'ME', '04101',
          '1122334455', 'XX', 'SF-9', '1C', NULL, NULL);
INSERT INTO DMERCForms (FormID, [Code], [Name]) VALUES (1, '484', 'Oxygen');
INSERT INTO DMERCFormsFields (FormID, FieldID, [Label], [Code], [Type])
  VALUES (1, 1, 'Q1', '01', 1), (1, 2, 'Q2', '02', 2), (1, 3, 'Q3', '03', 3),
         (1, 4, 'Q4', '04', 4), (1, 5, 'Q5', '05', 9), (1, 6, 'Q6', '06', 2);
INSERT INTO DMERCFormsValues (FormID, FieldID, DMERCInfoID, FieldValue)
  VALUES (1, 1, 7001, 'Y'), (1, 2, 7001, 'nasal cannula'), (1, 3, 7001, '2026-10-10'),
         (1, 4, 7001, '55'), (1, 5, 7001, 'x'), (1, 6, 7001, '');
)SQL");

  fixture.InsertClaim(1, {{"ClaimTotal", 125.5},
                          {"ReferringProviderID", 103},
                          {"DateOfCurrent", "2026-11-20 00:00:00"},
                          {"DiagCode2", "25000"},
                          {"Remarks", "Patient's first visit"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 1},
                                   {"LineID", 1},
                                   {"ProcedureCode", "99213"},
                                   {"ProcedureModifier1", "25"},
                                   {"Charges", 75.5},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 1},
                                   {"DiagnosisCodeID", 1},
                                   {"DiagnosisCodeID2", 2},
                                   {"Emergency", 1},
                                   {"ServiceDateFrom", "2026-11-20"},
                                   {"ServiceDateTo", "2026-11-20"},
                                   {"ItemNotes", "follow-up"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 1},
                                   {"LineID", 2},
                                   {"ProcedureCode", "71046"},
                                   {"Charges", 30},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 1},
                                   {"DiagnosisCodeID", 1},
                                   {"OutsideFacilityID", 900},
                                   {"ServiceDateFrom", "2026-11-20"},
                                   {"ServiceDateTo", "2026-11-21"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 1},
                                   {"LineID", 3},
                                   {"ProcedureCode", "80053"},
                                   {"Charges", 20},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 2},
                                   {"DiagnosisCodeID", 2},
                                   {"FamilyPlan", 1},
                                   {"OrderingProviderID", 103},
                                   {"CMNTestCode", "R1"},
                                   {"CMNTestResult", "12.5"},
                                   {"ServiceDateFrom", "2026-11-20"},
                                   {"ServiceDateTo", "2026-11-20"}});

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
                          {"AmountPaid", 25},
                          {"CondRelAutoAccident", 1},
                          {"CondRelAutoAccidentState", "ME"},
                          {"CondRelAnotherParty", 1},
                          {"MedicaidResubmitCode", "ORIG-1"},
                          {"ReferralNumber", "RF-2002"},
                          {"PriorAuthNumber", "PA-31"},
                          {"HospitalizationStartDate", "2026-11-01 00:00:00"},
                          {"HospitalizationEndDate", "2026-11-03 00:00:00"},
                          {"DiagCode1", "E8147"},
                          {"DiagCode3", "8470"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 2},
                                   {"LineID", 1},
                                   {"ProcedureCode", "99284"},
                                   {"Charges", 250},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 1},
                                   {"DiagnosisCodeID", 1},
                                   {"ServiceDateFrom", "2026-11-01"},
                                   {"ServiceDateTo", "2026-11-01"},
                                   {"COBOTAFAmt", 200},
                                   {"COBAlwdAmt", 180},
                                   {"COBPaidAmt", 150},
                                   {"COBPaidDate", "2026-11-25"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 2},
                                   {"LineID", 2},
                                   {"ProcedureCode", "12001"},
                                   {"ProcedureModifier1", "59"},
                                   {"Charges", 60},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 1},
                                   {"DiagnosisCodeID", 2},
                                   {"ServiceDateFrom", "2026-11-01"},
                                   {"ServiceDateTo", "2026-11-01"},
                                   {"COBOTAFAmt", 50},
                                   {"COBAlwdAmt", 45.25},
                                   {"COBPaidAmt", 40},
                                   {"COBPaidDate", "2026-11-22"}});
  const char* reasons[] = {"1", "2", "23", "42", "45", "59", "97"};
  for (int i = 0; i < 7; ++i)
    fixture.Insert("ClaimsDetailsCAS", {{"ClaimID", 2},
                                        {"LineID", 1},
                                        {"GroupCode", "CO"},
                                        {"CodeValue", reasons[i]},
                                        {"Amount", 10 + i}});
  fixture.Insert(
      "ClaimsDetailsCAS",
      {{"ClaimID", 2}, {"LineID", 1}, {"GroupCode", "PR"}, {"CodeValue", "3"}, {"Amount", 15}});
  fixture.Insert(
      "ClaimsDetailsCAS",
      {{"ClaimID", 2}, {"LineID", 2}, {"GroupCode", "CO"}, {"CodeValue", "45"}, {"Amount", 5.25}});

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
                          {"OtherFacilityZipCode", "04401"},
                          {"SpinalConditionCode", "A2"},
                          {"SpinalCondDesc", "subluxation"},
                          {"SpinalXRays", "0"},
                          {"SpinalInitTreatDate", "2026-10-05 00:00:00"},
                          {"HomeBoundInd", 1},
                          {"AmbTranspCode", "A"},
                          {"AmbPatientWeight", "170"},
                          {"AmbTranspReason", "A"},
                          {"AmbTranspDistance", "8"},
                          {"AmbPatientCod", "01"},
                          {"DiagCode1", "7231"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 3},
                                   {"LineID", 1},
                                   {"ProcedureCode", "E0260"},
                                   {"ProcedureModifier1", "RR"},
                                   {"Charges", 188},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 1},
                                   {"DiagnosisCodeID", 1},
                                   {"ServiceDateFrom", "2026-11-01"},
                                   {"ServiceDateTo", "2026-11-30"},
                                   {"CMNType", "I"},
                                   {"CMNDaysMN", "99"},
                                   {"CMNRentAmt", 188},
                                   {"CMNPurchAmt", 1500},
                                   {"CMNRentFrq", "4"},
                                   {"CMNMonthsDME", "6"},
                                   {"CMNBeginDate", "2026-05-01"},
                                   {"CMNRevisionDate", "2026-11-01"},
                                   {"DMERCCategory", "09"}});
  fixture.Insert("ClaimsDetails", {{"ClaimID", 3},
                                   {"LineID", 2},
                                   {"ProcedureCode", "E1390"},
                                   {"Charges", 200},
                                   {"Measure", "UN"},
                                   {"DaysOrUnits", 1},
                                   {"DiagnosisCodeID", 1},
                                   {"ServiceDateFrom", "2026-11-01"},
                                   {"ServiceDateTo", "2026-11-30"},
                                   {"CMNType", "R"},
                                   {"CMNMonthsDME", "12"},
                                   {"CMNRecertDate", "2026-10-01"},
                                   {"DMERCCategory", "11"},
                                   {"DMERCBloodTest", "1"},
                                   {"DMERCBloodTestQty", "55"},
                                   {"DMERCOxyTestResult", "2"},
                                   {"DMERCOxyTestCond", "E"},
                                   {"DMERCBloodTestDate", "2026-10-15"},
                                   {"DMERCInfoID", 7001}});
}

std::string Indented(const std::string& xml) {
  pugi::xml_document document;
  document.load_string(xml.c_str());
  // The only value that depends on the machine.
  document.document_element().attribute("OSVersion").set_value("0.0.0.0");
  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
  return out.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The golden document was reviewed segment by segment; HALCYRA_UPDATE_GOLDEN=1
// rewrites it after a deliberate change, for another review.
TEST(GoldenInterchange, ThreeClaimBatch) {
  ClaimsFixture fixture;
  FillGoldenBatch(fixture);
  const std::string actual = Indented(fixture.Build());
  const std::string path = std::string(HALCYRA_X12_GOLDEN_DIR) + "/interchange.xml";
  if (const char* update = std::getenv("HALCYRA_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << actual;
    GTEST_SKIP() << "golden document rewritten: " << path;
  }
  const std::string expected = ReadFile(path);
  ASSERT_FALSE(expected.empty()) << "missing " << path;
  EXPECT_EQ(actual, expected);
}

// The exact bytes of the golden batch's XML text and X12 text, as the builder wrote
// them before it was reworked for speed (the document above is compared indented).
TEST(GoldenInterchange, ThreeClaimBatchBytes) {
  ClaimsFixture fixture;
  FillGoldenBatch(fixture);
  halcyra::x12utils::mX12Utils::LoadFieldCatalogue();
  halcyra::x12utils::m837Data::InterchangeContext context;
  context.Document.Create("harbor01", "Medora", "7.2", "2.6.1.0");
  std::string control_number;
  const auto& document =
      halcyra::x12utils::m837Data::BuildInterchange(context, fixture.Profile(), 1, control_number);
  const std::string xml = document.Xml();
  const std::string x12 = halcyra::x12utils::X12TextFromDocument(document);
  EXPECT_EQ(xml.size(), 13184u);
  EXPECT_EQ(Fingerprint(xml), "1acf80cfa18c7aa5");
  EXPECT_EQ(x12.size(), 4273u);
  EXPECT_EQ(Fingerprint(x12), "d2c7df4517abb347");
}
