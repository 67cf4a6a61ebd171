#include "x12utils/ClaimProviderLoops.h"

#include <string>

#include "x12utils/InterchangeStatements.h"
#include "x12utils/ProviderIdentifiers.h"
#include "x12utils/X12BuilderState.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::m837Data {

using namespace mCreateFileFunctions;
using mX12Utils::GetFieldValue;

namespace {

db::Value ClaimKey() {
  return db::Value(static_cast<std::int64_t>(BuilderState().CurrentClaimID));
}

bool IsMedicare(const std::string& filingCode) {
  return filingCode == "MB" || filingCode == "MA";
}

std::string Responsibility(long code) {
  switch (code) {
    case 1:
      return "P";
    case 2:
      return "S";
    case 3:
      return "T";
    default:
      return "";
  }
}

void BuildReferringProvider() {
  X12BuilderState& state = BuilderState();
  InterchangeStatements& statements = *state.Statements;
  const db::Recordset& row = statements.Lookup(
      statements.ReferringProvider, state.ClaimRecordset->Field("ReferringProviderID"), true);
  // No referring provider: nothing to write (no name, taxonomy or identifier).
  if (row.IsEOF()) return;
  const ProviderIdentifiers id =
      IdentifyProvider(row.Field("RefProvIDCode"), row.Field("RefProvID"), row.Field("NPINumber"),
                       ReadsTrue(row.Field("UseNPI")));
  AddNM1({"DN", row.Field("RefProvEntityType"), row.Field("RefProvLastName"),
          row.Field("RefProvFirstName"), row.Field("RefProvMiddleName"), "",
          row.Field("RefProvNameSuffix"), id.NM108, id.NM109});
  AddPRV({"RF", "ZZ", row.Field("RefProvTaxonomyCode")});
  AddREF({id.REF01, id.REF02});
}

void BuildRenderingProvider() {
  X12BuilderState& state = BuilderState();
  const db::Recordset& claim = *state.ClaimRecordset;
  std::string qualifier;
  std::string identifier;
  std::string taxQualifier;
  std::string taxIdentifier;
  if (ReadsTrue(claim.Field("RenProvUseNPI"))) {
    qualifier = "XX";
    identifier = claim.Field("RenProvNPINumber");
    const std::string code = GetFieldValue("v2310B_NM108");
    if (code == "24") {
      taxQualifier = "EI";
    } else if (code == "34" && !IsMedicare(state.ClaimFilingCode)) {
      taxQualifier = "SY";
    }
    if (!taxQualifier.empty()) taxIdentifier = GetFieldValue("v2310B_NM109");
  } else {
    qualifier = GetFieldValue("v2310B_NM108");
    identifier = GetFieldValue("v2310B_NM109");
  }
  AddNM1({"82", GetFieldValue("v2310B_NM102"), GetFieldValue("v2310B_NM103"),
          GetFieldValue("v2310B_NM104"), GetFieldValue("v2310B_NM105"), "",
          GetFieldValue("v2310B_NM107"), qualifier, identifier});
  AddPRV({"PE", "ZZ", GetFieldValue("v2310B_PRV03")});

  // Without an enrolment of its own (0, or NULL) the rendering provider's enrolment
  // with the claim's payer gives its identifier.
  const std::string enrolment = claim.Field("RendProvPayerInfo");
  const long enrolmentID = x12::ToWholeNumberOrZero(enrolment, "RendProvPayerInfo");
  if (enrolmentID == 0) {
    const db::Recordset payerInfo = state.Statements->RenderingPayerInfoOfPayer.Open({ClaimKey()});
    if (!payerInfo.IsEOF()) AddREF({payerInfo.Field("Qualifier"), payerInfo.Field("Identifier")});
  } else {
    const db::Recordset& payerInfo =
        state.Statements->Lookup(state.Statements->RenderingPayerInfo, enrolment, true);
    if (!payerInfo.IsEOF()) AddREF({payerInfo.Field("Qualifier"), payerInfo.Field("Identifier")});
  }
  AddREF({taxQualifier, taxIdentifier});
}

void BuildServiceFacility() {
  X12BuilderState& state = BuilderState();
  const std::string facility = state.ClaimRecordset->Field("OtherFacilityID");
  std::string entity, name, nm108, nm109, n301, n302, n401, n402, n403, ref01, ref02;
  if (x12::ToWholeNumberOrZero(facility, "OtherFacilityID") > 0) {
    const db::Recordset& row =
        state.Statements->Lookup(state.Statements->ServiceFacility, facility, true);
    if (!row.IsEOF()) {
      entity = row.Field("FacilityType");
      name = row.Field("FacilityName");
      nm108 = row.Field("PrimaryIDQual");
      nm109 = row.Field("PrimaryID");
      n301 = row.Field("Address");
      n401 = row.Field("City");
      n402 = row.Field("State");
      n403 = row.Field("ZipCode");
      ref01 = row.Field("SecondaryIDQual");
      ref02 = row.Field("SecondaryID");
    }
  } else {
    entity = GetFieldValue("v2310D_NM101");
    name = GetFieldValue("v2310D_NM103");
    nm108 = GetFieldValue("v2310D_NM108");
    nm109 = GetFieldValue("v2310D_NM109");
    n301 = GetFieldValue("v2310D_N301");
    n302 = GetFieldValue("v2310D_N302");
    n401 = GetFieldValue("v2310D_N401");
    n402 = GetFieldValue("v2310D_N402");
    n403 = GetFieldValue("v2310D_N403");
  }
  AddNM1({entity, "2", name, "", "", "", "", nm108, nm109});
  AddN3({n301, n302});
  AddN4({n401, n402, n403});
  AddREF({ref01, ref02});
}

std::string SumOf(db::Statement& statement) {
  const db::Recordset row = statement.Open({ClaimKey()});
  return row.IsEOF() ? std::string() : row.Field(0);
}

void BuildOtherPayer() {
  X12BuilderState& state = BuilderState();
  InterchangeStatements& statements = *state.Statements;

  std::string relation, groupNumber, groupName, insuranceType, birthDate, sex, entityType, lastName,
      firstName, middleName, memberNumber, payerName;
  {
    const db::Recordset row = statements.OtherSubscriber.Open({ClaimKey()});
    if (!row.IsEOF()) {
      relation = x12::Trim(row.Field("RelCond"));
      groupNumber = x12::Trim(row.Field("GroupNo"));
      groupName = x12::Trim(row.Field("GroupName"));
      insuranceType = x12::Trim(row.Field("InsuranceTypeCode"));
      birthDate = x12::Trim(row.Field("BirthDate"));
      sex = x12::Trim(row.Field("Sex"));
      entityType = x12::Trim(row.Field("EntityType"));
      lastName = x12::Trim(row.Field("LastName"));
      firstName = x12::Trim(row.Field("FirstName"));
      middleName = x12::Trim(row.Field("MiddleName"));
      memberNumber = x12::Trim(row.Field("MemberNo"));
      payerName = x12::Trim(row.Field("PayerLastName"));
      state.OtherPayerIdentifier = x12::Trim(row.Field("PayerETIN"));
    }
  }

  const std::string responsibility =
      Responsibility(x12::ToWholeNumber(GetFieldValue("v2320B_SBR01"), "SecPayerIDResp"));
  AddSBR({responsibility, relation, groupNumber, groupName, insuranceType, "", "", "",
          GetFieldValue("v2320B_SBR09")});
  if (state.BilledToLaterPayer) {
    AddAMT({"D", SumOf(statements.OtherPayerPaidSum)});
    AddAMT({"B6", SumOf(statements.OtherPayerAllowedSum)});
  }
  AddDMG({"D8", birthDate, sex});
  AddOI({"", "", GetFieldValue("v2300_CLM08"), GetFieldValue("v2300_CLM10"), "",
         GetFieldValue("v2300_CLM09")});
  AddNM1({"IL", entityType, lastName, firstName, middleName, "", "", "MI", memberNumber});
  AddNM1({"PR", 2, payerName, "", "", "", "", "PI", state.OtherPayerIdentifier});
  if (!GetFieldValue("v2330B_REF02").empty() && state.BilledToLaterPayer) {
    const db::Recordset row = statements.AdjudicationDate.Open({ClaimKey()});
    if (!row.IsEOF()) AddDTP({"573", "D8", row.Field("AdjudicationDate")});
  }
  if (!payerName.empty()) AddREF({GetFieldValue("v2330B_REF01"), GetFieldValue("v2330B_REF02")});
}

}  // namespace

void BuildClaimProviderLoops() {
  X12BuilderState& state = BuilderState();
  // Each claim names its own other payer; none carries over from the previous claim.
  state.OtherPayerIdentifier.clear();

  BuildReferringProvider();
  if (state.RenderingLoopNeeded) BuildRenderingProvider();
  if (!GetFieldValue("v2300_AMT02_NE").empty()) AddNM1({"QB", "2", "-"});
  BuildServiceFacility();

  const std::string otherPayer = state.ClaimRecordset->Field("SecondaryPayerID");
  if (!otherPayer.empty() && otherPayer != "0") BuildOtherPayer();
}

}  // namespace halcyra::m837Data
