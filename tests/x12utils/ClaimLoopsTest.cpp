#include <gtest/gtest.h>

#include "ClaimsFixture.h"

using namespace halcyra::platform;

namespace {

using Case = SegmentCase;

void Check(const Case& c) {
  CheckSegmentCase(c);
}

// Billed to the secondary payer, with the primary payer's data.
const ClaimsFixture::Row kBilledToSecondary{{"PriPayerIDResp", 2},
                                            {"SecondaryPayerID", 1003},
                                            {"SecondaryInsuredID", 501},
                                            {"SecPayerIDResp", 1}};

const ClaimsFixture::Row kDependent{
    {"InsuredID", 501}, {"PatientID", 502}, {"InsuredPatientRelation", "01"}};

}  // namespace

TEST(ClaimLoops, SubscriberAndPatientLevels) {
  const Case cases[] = {
      {"subscriber is the patient",
       {},
       {"HL*2*1*22*0\nSBR*P*18*GRP-9*HARBOR EMPLOYERS*****CI\n"
        "NM1*IL*1*BROWN*ALICE*M***MI*ACM500\nN3*5 OCEAN AVE\nN4*PORTLAND*ME*04102\n"
        "DMG*D8*19700304*F\nREF*SY*123-45-6789\nNM1*PR*2*ACME HEALTH & LIFE*****PI*60054\n"
        "CLM*PCN1*150"},
       {"HL*3", "PAT"}},
      {"dependent: the patient's own level follows the payer",
       kDependent,
       {"HL*2*1*22*1\nSBR*P**GRP-7*PINE MILLS*****CI\nNM1*IL*1*GREEN*ROBERT****MI*ACM501\n"
        "REF*SY*987-65-4321\nNM1*PR*2*ACME HEALTH & LIFE*****PI*60054\nHL*3*2*23*0\n"
        "PAT*01\nNM1*QC*1*GREEN*LILY****MI*ACM502\nN3*77 PINE RD*APT 2\n"
        "N4*BANGOR*ME*04401\nDMG*D8*20120615*F\nCLM*PCN1"},
       {}},
      {"dependent with weight and pregnancy",
       kDependent,
       {"PAT*01******01*130*Y"},
       {},
       "UPDATE Members SET Weight = '130', PregnancyInd = 'Y', SSN = '555-11-2222' "
       "WHERE MemberID = 502"},
      {"subscriber is the patient, pregnant, no weight",
       {},
       {"SBR*P*18*GRP-9*HARBOR EMPLOYERS*****CI\nPAT*********Y\nNM1*IL"},
       {},
       "UPDATE Members SET PregnancyInd = ' Y ' WHERE MemberID = 500"},
      {"secondary Medicare claim",
       {{"PriPayerIDResp", 2},
        {"SecondaryPayerID", 1003},
        {"SecondaryInsuredID", 501},
        {"SecPayerIDResp", 1},
        {"FilingIndicator", "MB"},
        {"PayerID", 1001},
        {"BillingProviderID", 101},
        {"RendProvPayerInfo", 1002},
        {"RenderingProviderID", 102}},
       {"SBR*S*18*GRP-9*HARBOR EMPLOYERS*12****MB", "REF*EW*MC-77"},
       {"REF*SY"}},
      {"tertiary commercial claim",
       {{"PriPayerIDResp", "3"},
        {"SecondaryPayerID", 1003},
        {"SecondaryInsuredID", 501},
        {"SecPayerIDResp", 1}},
       {"SBR*T*18*GRP-9*HARBOR EMPLOYERS*****CI"},
       {}},
      {"primary Medicare claim: no insurance type",
       {{"FilingIndicator", "MA"}},
       {"SBR*P*18*GRP-9*HARBOR EMPLOYERS*****MA"},
       {"REF*SY", "REF*EW"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ClaimLoops, ClaimSegment) {
  const Case cases[] = {
      {"plain claim", {}, {"CLM*PCN1*150***11::1*Y*A*Y*Y*B\n"}, {"REF*F8"}},
      {"employment and another party",
       {{"CondRelEmployment", 1}, {"CondRelAnotherParty", 1}},
       {"CLM*PCN1*150***11::1*Y*A*Y*Y*B*EM:AP\n"},
       {}},
      {"all four causes: the fourth is dropped",
       {{"CondRelAutoAccident", 1},
        {"CondRelEmployment", 1},
        {"CondRelOtherAccident", 1},
        {"CondRelAnotherParty", 1},
        {"CondRelAutoAccidentState", "NH"}},
       {"CLM*PCN1*150***11::1*Y*A*Y*Y*B*AA:EM:OA:NH\n"},
       {}},
      {"resubmission",
       {{"MedicaidResubmitCode", "R-55"}},
       {"CLM*PCN1*150***11::7*", "REF*F8*R-55"},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ClaimLoops, ClaimDates) {
  const Case cases[] = {
      {"current problem 2 sends the date as last menstrual period",
       {{"CurrentProblem", 2}, {"DateOfCurrent", "2026-10-01 00:00:00"}},
       {"DTP*484*D8*20261001"},
       {"DTP*431", "DTP*439"}},
      {"current problem 1: accident; 3: onset",
       {{"CurrentProblem", 3}, {"DateOfCurrent", "2026-10-02 00:00:00"}},
       {"DTP*431*D8*20261002"},
       {"DTP*439", "DTP*484"}},
      {"every date in its order",
       {{"SpinalInitTreatDate", "2026-01-01"},
        {"SpinalLastSeenDate", "2026-01-02"},
        {"SpinalAcuteDate", "2026-01-03"},
        {"SimiliarIllnessDate", "2026-01-04"},
        {"DateOfCurrent", "2026-01-05"},
        {"SpinalLastXRayDate", "2026-01-06"},
        {"UnableToWorkStartDate", "2026-01-07"},
        {"UnableToWorkEndDate", "2026-01-08"},
        {"HospitalizationStartDate", "2026-01-09"},
        {"HospitalizationEndDate", "2026-01-10"},
        {"AmbHospAdmDate", "2026-02-01"}},
       {"DTP*454*D8*20260101\nDTP*304*D8*20260102\nDTP*453*D8*20260103\n"
        "DTP*438*D8*20260104\nDTP*439*D8*20260105\nDTP*455*D8*20260106\n"
        "DTP*297*D8*20260107\nDTP*296*D8*20260108\nDTP*435*D8*20260109\n"
        "DTP*096*D8*20260110\n"},
       {}},
      {"ambulance admission stands in for the hospitalization",
       {{"HospitalizationStartDate", "  "}, {"AmbHospAdmDate", "2026-02-01 10:30:00"}},
       {"DTP*435*D8*20260201"},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ClaimLoops, AmountsReferencesNotesAndCertifications) {
  const Case cases[] = {
      {"patient paid, referral, authorization, CLIA",
       {{"AmountPaid", 20},
        {"ReferralNumber", "RF-1"},
        {"PriorAuthNumber", "PA-2"},
        {"Remarks", "see attached"}},
       {"AMT*F5*20\nREF*9F*RF-1\nREF*G1*PA-2\nREF*X4*05D0000001\nNTE*ADD*SEE ATTACHED\n"},
       {"AMT*NE", "CN1", "REF*EW"}},
      {"ambulance transport and certification",
       {{"AmbPatientWeight", "180"},
        {"AmbTranspCode", "A"},
        {"AmbTranspReason", "B"},
        {"AmbTranspDistance", "12"},
        {"AmbReasonDesc", "stretcher"},
        {"AmbPatientCod", "01"}},
       {"CR1*LB*180*A*B*DH*12***STRETCHER\n", "CRC*07*Y*01"},
       {}},
      {"ambulance data without transport code",
       {{"AmbPatientWeight", "180"}},
       {},
       {"CR1", "CRC*07"}},
      {"spinal x-rays 0",
       {{"SpinalConditionCode", "A1"}, {"SpinalXRays", "0"}},
       {"CR2********A1****N"},
       {}},
      {"spinal x-rays empty",
       {{"SpinalConditionCode", "A1"}, {"SpinalCondDesc", "acute"}},
       {"CR2********A1**ACUTE**Y"},
       {}},
      {"spinal x-rays without condition", {{"SpinalXRays", "1"}}, {}, {"CR2"}},
      {"homebound", {{"HomeBoundInd", 1}}, {"CRC*75*Y*IH"}, {}},
      {"diagnoses 1 and 3", {{"DiagCode3", "25000"}}, {"HI*BK:4019**BF:25000\n"}, {}},
      {"all eight diagnoses",
       {{"DiagCode2", "2"},
        {"DiagCode3", "3"},
        {"DiagCode4", "4"},
        {"DiagCode5", "5"},
        {"DiagCode6", "6"},
        {"DiagCode7", "7"},
        {"DiagCode8", "8"}},
       {"HI*BK:4019*BF:2*BF:3*BF:4*BF:5*BF:6*BF:7*BF:8\n"},
       {}},
      {"no principal diagnosis",
       {{"DiagCode1", database::Value()}, {"DiagCode2", "2"}},
       {},
       {"HI"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ClaimLoops, LaterPayerSendsObligatedToAcceptSum) {
  const Case cases[] = {
      {"secondary with line sums",
       kBilledToSecondary,
       {"CN1*09*42.5\n"},
       {},
       "INSERT INTO ClaimsDetails (ClaimID, LineID, COBOTAFAmt) VALUES (1, 1, 40), (1, 2, 2.5)"},
      {"secondary without line amounts", kBilledToSecondary, {}, {"CN1"}},
      {"primary with line sums",
       {},
       {},
       {"CN1"},
       "INSERT INTO ClaimsDetails (ClaimID, LineID, COBOTAFAmt) VALUES (1, 1, 40)"},
  };
  for (const Case& c : cases) Check(c);
}
