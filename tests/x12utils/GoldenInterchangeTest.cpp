#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ClaimsFixture.h"

using namespace halcyra;

namespace {

// Three claims of batch 1: the subscriber is the patient (the billing person renders
// under the same enrolment); a dependent with a referral, resubmission and an
// accident; an organisation billing a Medicare claim rendered by one of its doctors.
void FillGoldenBatch(ClaimsFixture& fixture) {
  fixture.InsertClaim(1, {{"ClaimTotal", 125.5},
                          {"DateOfCurrent", "2026-11-20 00:00:00"},
                          {"DiagCode2", "25000"},
                          {"Remarks", "Patient's first visit"}});
  fixture.InsertClaim(2, {{"InsuredID", 501},
                          {"PatientID", 502},
                          {"InsuredPatientRelation", "19"},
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
  fixture.InsertClaim(3, {{"PayerID", 1001},
                          {"BillingProviderID", 101},
                          {"RenderingProviderID", 102},
                          {"RendProvPayerInfo", 1002},
                          {"FilingIndicator", "MB"},
                          {"ClaimTotal", 88},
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
