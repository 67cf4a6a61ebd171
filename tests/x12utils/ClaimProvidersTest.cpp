#include <gtest/gtest.h>

#include "ClaimsFixture.h"
#include "platform/AutomationError.h"

using namespace halcyra::platform;

namespace {

// Organisation 101 bills under enrolment 1001; its doctor 102 renders under 1002.
const ClaimsFixture::Row kOrganisation{{"PayerID", 1001},
                                       {"BillingProviderID", 101},
                                       {"RenderingProviderID", 102},
                                       {"RendProvPayerInfo", 1002}};

ClaimsFixture::Row With(ClaimsFixture::Row row, const ClaimsFixture::Row& more) {
  for (const auto& [column, value] : more) row[column] = value;
  return row;
}

const ClaimsFixture::Row kSecondary{{"InsuredID", 501},          {"PatientID", 501},
                                    {"PriPayerIDResp", 2},       {"SecondaryPayerID", 1003},
                                    {"SecondaryInsuredID", 501}, {"SecPayerIDResp", 1},
                                    {"FilingIndicatorSec", "CI"}};

constexpr const char* kPaidLines =
    "INSERT INTO ClaimsDetails (ClaimID, LineID, COBPaidAmt, COBAlwdAmt, COBPaidDate) "
    "VALUES (1, 1, 100, 120, '2026-11-25'), (1, 2, 20.5, 30, '2026-11-21')";

}  // namespace

TEST(ClaimProviders, ReferringProvider) {
  const SegmentCase cases[] = {
      {"none", {}, {}, {"NM1*DN", "PRV*RF"}},
      {"no NPI, code 1G: identifier in the REF",
       {{"ReferringProviderID", 103}},
       {"NM1*DN*1*O'NEIL*PAT\nPRV*RF*ZZ*207R00000X\nREF*1G*333445555\n"},
       {},
       "UPDATE MasterProviders SET EtinType = '1G' WHERE ProviderID = 103"},
      {"no NPI, code 24: identifier in the name",
       {{"ReferringProviderID", 103}},
       {"NM1*DN*1*O'NEIL*PAT****24*333445555\nPRV*RF*ZZ*207R00000X\nSE*"},
       {}},
      {"NPI, code 34",
       {{"ReferringProviderID", 103}},
       {"NM1*DN*1*O'NEIL*PAT****XX*1555555555\nPRV*RF*ZZ*207R00000X\nREF*SY*333445555\n"},
       {},
       "UPDATE MasterProviders SET EtinType = '34', UseNPI = 1, NPINumber = '1555555555' "
       "WHERE ProviderID = 103"},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

TEST(ClaimProviders, RenderingProvider) {
  const SegmentCase cases[] = {
      {"billing person renders: no loop", {}, {}, {"NM1*82", "PRV*PE"}},
      {"NPI and code 34 on a Medicare claim: no tax REF",
       With(kOrganisation, {{"FilingIndicator", "MB"}}),
       {"NM1*82*1*ROE*SAM****XX*1987654325\nPRV*PE*ZZ*208D00000X\nREF*1C*R7770\nSE*"},
       {"REF*SY*123456789"}},
      {"NPI and code 34 on a commercial claim: REF*SY",
       kOrganisation,
       {"NM1*82*1*ROE*SAM****XX*1987654325\nPRV*PE*ZZ*208D00000X\nREF*1C*R7770\n"
        "REF*SY*123456789\n"},
       {}},
      {"without NPI: the tax identifier names the provider",
       kOrganisation,
       {"NM1*82*1*ROE*SAM****34*123456789\nPRV*PE*ZZ*208D00000X\nREF*1C*R7770\nSE*"},
       {"REF*SY*123456789"},
       "UPDATE MasterProviders SET UseNPI = 0 WHERE ProviderID = 102"},
      {"no enrolment of its own: the one with the claim's payer",
       With(kOrganisation, {{"RendProvPayerInfo", 0}}),
       {"PRV*PE*ZZ*208D00000X\nREF*1C*R7770\n"},
       {}},
      {"no enrolment at all: no payer REF",
       With(kOrganisation, {{"RendProvPayerInfo", 0}}),
       {"PRV*PE*ZZ*208D00000X\nREF*SY*123456789\n"},
       {"REF*1C*R7770"},
       "DELETE FROM PayerInfo WHERE PayerInfoID = 1002"},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

TEST(ClaimProviders, PurchasedServiceAndFacility) {
  const SegmentCase cases[] = {
      {"purchased line: name-less 2310C",
       {},
       {"AMT*NE*30\n", "NM1*QB*2*-\n"},
       {},
       "INSERT INTO OutsideFacilities (OutsideFacilityID, FacilityName, PurchServProvNumber) "
       "VALUES (900, 'Coastal', 'PS1'); INSERT INTO ClaimsDetails (ClaimID, LineID, Charges, "
       "OutsideFacilityID) VALUES (1, 1, 30, 900)"},
      {"facility typed on the claim: no identifiers",
       {{"OtherFacilityType", "FA"},
        {"OtherFacilityName", "Home Care Depot"},
        {"OtherFacilityAddress", "100 Mill Rd"},
        {"OtherFacilityCity", "Bangor"},
        {"OtherFacilityState", "ME"},
        {"OtherFacilityZipCode", "04401"}},
       {"NM1*FA*2*HOME CARE DEPOT\nN3*100 MILL RD\nN4*BANGOR*ME*04401\n"},
       {"NM1*QB"}},
      {"facility by reference",
       {{"OtherFacilityID", 901}, {"OtherFacilityName", "ignored"}},
       {"NM1*77*2*HARBOR SURGERY CENTER*****XX*1122334455\nN3*8 WHARF ST\n"
        "N4*PORTLAND*ME*04101\nREF*1C*SF-9\n"},
       {"NM1*77*2*IGNORED"},
       "INSERT INTO OutsideFacilities (OutsideFacilityID, FacilityType, FacilityName, Address, "
       "City, State, ZipCode, PrimaryID, PrimaryIDQual, SecondaryID, SecondaryIDQual) VALUES "
       "(901, '77', 'Harbor Surgery Center', '8 Wharf St', 'Portland', 'ME', '04101', "
       "'1122334455', 'XX', 'SF-9', '1C')"},
      {"facility reference without a row: nothing",
       {{"OtherFacilityID", 999}},
       {"HI*BK:4019\nSE*"},
       {"NM1*77"}},
  };
  for (const auto& c : cases) CheckSegmentCase(c);

  // A typed address without a facility name would be written under the loop before the
  // facility's: the claim is refused instead.
  ClaimsFixture fixture;
  fixture.InsertClaim(
      1, {{"OtherFacilityID", database::Value()}, {"OtherFacilityAddress", "100 Mill Rd"}});
  try {
    fixture.Build();
    ADD_FAILURE() << "built";
  } catch (const halcyra::platform::AutomationError& error) {
    EXPECT_NE(error.description().find("the service facility's name"), std::string::npos)
        << error.description();
  }
}

TEST(ClaimProviders, OtherPayer) {
  const SegmentCase cases[] = {
      {"no other payer", {{"SecondaryPayerID", 0}}, {}, {"OI*", "AMT*D", "SBR*P*18*B-1"}},
      {"billed to the secondary payer, paid on two dates",
       With(kSecondary, {{"SecondaryPayerOtherID", "BR-9"}, {"SecondaryPayerOtherIDQual", "2U"}}),
       {"SBR*P*18*B-1*RIVER GROUP*47****CI\nAMT*D*120.5\nAMT*B6*150\nDMG*D8*19651130*M\n"
        "OI***Y*B**Y\nNM1*IL*1*GREEN*ROBERT****MI*BRM501\n"
        "NM1*PR*2*BLUE RIVER MUTUAL*****PI*77001\nDTP*573*D8*20261121\nREF*2U*BR-9\n"},
       {},
       kPaidLines},
      {"without the other payer's other identifier: no adjudication date",
       kSecondary,
       {"NM1*PR*2*BLUE RIVER MUTUAL*****PI*77001\n"},
       {"DTP*573", "REF*2U"},
       kPaidLines},
      {"primary claim naming another payer: no sums",
       With(kSecondary,
            {{"PriPayerIDResp", 1}, {"SecPayerIDResp", 2}, {"SecondaryPayerOtherID", "BR-9"}}),
       {"SBR*S*18*B-1*RIVER GROUP*47****CI\nDMG*D8*19651130*M\n"},
       {"AMT*D", "AMT*B6", "DTP*573"},
       kPaidLines},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

TEST(ClaimProviders, UnreadableOtherPayerResponsibilityIsATypeMismatch) {
  ClaimsFixture fixture;
  fixture.InsertClaim(1, With(kSecondary, {{"SecPayerIDResp", "second"}}));
  try {
    fixture.Build();
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kTypeMismatch);
  }
}
