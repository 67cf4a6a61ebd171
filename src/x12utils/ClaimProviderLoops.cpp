#include "x12utils/ClaimProviderLoops.h"

#include <string>

#include "x12utils/FieldCatalogueContent.h"
#include "x12utils/InconsistentClaim.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/ProviderIdentifiers.h"
#include "x12utils/VersionRules.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;
using mX12Utils::FieldValue;

namespace {

platform::database::Value ClaimKey(const InterchangeContext& context) {
  return platform::database::Value(static_cast<std::int64_t>(context.CurrentClaimID));
}

bool IsMedicare(const std::string& filing_code) {
  return filing_code == "MB" || filing_code == "MA";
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

void BuildReferringProvider(InterchangeContext& context) {
  InterchangeStatements& statements = *context.Statements;
  const platform::database::Recordset& row = statements.Lookup(
      statements.ReferringProvider, context.ClaimRecordset->Field("ReferringProviderID"), true);
  // No referring provider: nothing to write (no name, taxonomy or identifier).
  if (row.IsEOF()) return;
  RequireName(context, row.Field("RefProvLastName"),
              "the referring provider's last name (MasterProviders LastName of provider " +
                  context.ClaimRecordset->Field("ReferringProviderID") + ")");
  const VersionRules& rules = RulesOf(context);
  const ProviderIdentifiers id =
      IdentifyProviderFor(rules, row.Field("RefProvIDCode"), row.Field("RefProvID"),
                          row.Field("NPINumber"), ReadsTrue(row.Field("UseNPI")));
  AddNM1(context.Document, {"DN", row.Field("RefProvEntityType"), row.Field("RefProvLastName"),
                            row.Field("RefProvFirstName"), row.Field("RefProvMiddleName"), "",
                            row.Field("RefProvNameSuffix"), id.NM108, id.NM109});
  if (rules.ReferringProviderTaxonomy)
    AddPRV(context.Document,
           {"RF", std::string(rules.TaxonomyQualifier), row.Field("RefProvTaxonomyCode")});
  AddREF(context.Document, {id.REF01, id.REF02});
}

// The rendering provider's enrolment with the claim's payer, as its secondary REF.
void AddEnrolmentReference(InterchangeContext& context,
                           const platform::database::Recordset& payer_info) {
  if (payer_info.IsEOF() ||
      !SendsProviderReference(RulesOf(context), payer_info.Field("Qualifier")))
    return;
  AddREF(context.Document, {payer_info.Field("Qualifier"), payer_info.Field("Identifier")});
}

void BuildRenderingProvider(InterchangeContext& context) {
  const platform::database::Recordset& claim = *context.ClaimRecordset;
  std::string qualifier;
  std::string identifier;
  std::string tax_qualifier;
  std::string tax_identifier;
  const VersionRules& rules = RulesOf(context);
  const bool by_npi = rules.ProviderReferenceQualifiers.empty()
                          ? ReadsTrue(claim.Field("RenProvUseNPI"))
                          : !IsBlank(claim.Field("RenProvNPINumber"));
  if (by_npi) {
    qualifier = "XX";
    identifier = claim.Field("RenProvNPINumber");
    const std::string code = FieldValue(context, "v2310B_NM108");
    if (code == "24") {
      tax_qualifier = "EI";
    } else if (code == "34" && !IsMedicare(context.ClaimFilingCode)) {
      tax_qualifier = "SY";
    }
    if (!tax_qualifier.empty()) tax_identifier = FieldValue(context, "v2310B_NM109");
  } else if (rules.ProviderReferenceQualifiers.empty()) {
    qualifier = FieldValue(context, "v2310B_NM108");
    identifier = FieldValue(context, "v2310B_NM109");
  }
  const std::string last_name = FieldValue(context, "v2310B_NM103");
  RequireName(context, last_name, "the rendering provider's last name (RenProvLastName)");
  AddNM1(context.Document,
         {"82", FieldValue(context, "v2310B_NM102"), last_name, FieldValue(context, "v2310B_NM104"),
          FieldValue(context, "v2310B_NM105"), "", FieldValue(context, "v2310B_NM107"), qualifier,
          identifier});
  AddPRV(context.Document,
         {"PE", std::string(rules.TaxonomyQualifier), FieldValue(context, "v2310B_PRV03")});

  // Without an enrolment of its own (0, or NULL) the rendering provider's enrolment
  // with the claim's payer gives its identifier.
  const std::string enrolment = claim.Field("RendProvPayerInfo");
  const long enrolment_id = ToWholeNumberOrZero(enrolment, "RendProvPayerInfo");
  if (enrolment_id == 0) {
    AddEnrolmentReference(context,
                          context.Statements->RenderingPayerInfoOfPayer.Open({ClaimKey(context)}));
  } else {
    AddEnrolmentReference(context, context.Statements->Lookup(
                                       context.Statements->RenderingPayerInfo, enrolment, true));
  }
  if (SendsProviderReference(rules, tax_qualifier))
    AddREF(context.Document, {tax_qualifier, tax_identifier});
}

void BuildServiceFacility(InterchangeContext& context) {
  const std::string facility = context.ClaimRecordset->Field("OtherFacilityID");
  std::string entity, name, nm108, nm109, n301, n302, n401, n402, n403, ref01, ref02;
  if (ToWholeNumberOrZero(facility, "OtherFacilityID") > 0) {
    const platform::database::Recordset& row =
        context.Statements->Lookup(context.Statements->ServiceFacility, facility, true);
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
    entity = FieldValue(context, "v2310D_NM101");
    name = FieldValue(context, "v2310D_NM103");
    nm108 = FieldValue(context, "v2310D_NM108");
    nm109 = FieldValue(context, "v2310D_NM109");
    n301 = FieldValue(context, "v2310D_N301");
    n302 = FieldValue(context, "v2310D_N302");
    n401 = FieldValue(context, "v2310D_N401");
    n402 = FieldValue(context, "v2310D_N402");
    n403 = FieldValue(context, "v2310D_N403");
  }
  const VersionRules& rules = RulesOf(context);
  if (!rules.FacilityEntityCode.empty()) {
    entity = rules.FacilityEntityCode;
    // 5010 names a facility in NM1 only by its NPI.
    if (nm108 != "XX") {
      nm108.clear();
      nm109.clear();
    }
  }
  RequireNameOf(context, name, {n301, n401, nm109, ref02},
                "the service facility's name (FacilityName or OtherFacilityName)");
  AddNM1(context.Document, {entity, "2", name, "", "", "", "", nm108, nm109});
  AddN3(context.Document, {n301, n302});
  AddN4(context.Document, {n401, n402, n403});
  AddREF(context.Document, {ref01, ref02});
}

std::string SumOf(const InterchangeContext& context, platform::database::Statement& statement) {
  const platform::database::Recordset row = statement.Open({ClaimKey(context)});
  return row.IsEOF() ? std::string() : row.Field(0);
}

void BuildOtherPayer(InterchangeContext& context) {
  InterchangeStatements& statements = *context.Statements;

  std::string relation, group_number, group_name, insurance_type, birth_date, sex, entity_type,
      last_name, first_name, middle_name, member_number, payer_name;
  {
    const platform::database::Recordset row = statements.OtherSubscriber.Open({ClaimKey(context)});
    if (!row.IsEOF()) {
      relation = Trim(row.Field("RelCond"));
      group_number = Trim(row.Field("GroupNo"));
      group_name = Trim(row.Field("GroupName"));
      insurance_type = Trim(row.Field("InsuranceTypeCode"));
      birth_date = Trim(row.Field("BirthDate"));
      sex = Trim(row.Field("Sex"));
      entity_type = Trim(row.Field("EntityType"));
      last_name = Trim(row.Field("LastName"));
      first_name = Trim(row.Field("FirstName"));
      middle_name = Trim(row.Field("MiddleName"));
      member_number = Trim(row.Field("MemberNo"));
      payer_name = Trim(row.Field("PayerLastName"));
      context.OtherPayerIdentifier = Trim(row.Field("PayerETIN"));
    } else {
      // Without the row, 2320 would carry no subscriber and no payer.
      RaiseInconsistentClaim(context,
                             "no other payer or other subscriber (SecondaryPayerID, "
                             "SecondaryInsuredID and their MemberNoXPayers row)");
    }
  }

  const long code = ToWholeNumber(FieldValue(context, "v2320B_SBR01"), "SecPayerIDResp");
  const std::string responsibility = Responsibility(code);
  if (responsibility.empty())
    RaiseInconsistentClaim(context, "other payer responsibility " + std::to_string(code) +
                                        " is not 1, 2 or 3 (SecPayerIDResp)");
  const VersionRules& rules = RulesOf(context);
  const std::string filing_code = FieldValue(context, "v2320B_SBR09");
  if (rules.FilingIndicatorRequired)
    RequireValue(context, filing_code,
                 "the other payer's claim filing indicator (FilingIndicatorSec)");
  if (!IsListedCode(rules.OtherPayerInsuranceTypes, insurance_type)) insurance_type.clear();
  AddSBR(context.Document, {responsibility, relation, group_number, group_name, insurance_type, "",
                            "", "", filing_code});
  if (context.BilledToLaterPayer) {
    AddAMT(context.Document, {"D", SumOf(context, statements.OtherPayerPaidSum)});
    if (rules.OtherPayerAllowedAmount)
      AddAMT(context.Document, {"B6", SumOf(context, statements.OtherPayerAllowedSum)});
  }
  if (rules.OtherPayerLiabilityAmounts) {
    const platform::database::Recordset& claim = *context.ClaimRecordset;
    AddAMT(context.Document, {"A8", claim.Field("COBNoncoveredAmt")});
    AddAMT(context.Document, {"EAF", claim.Field("COBPatientLiabilityAmt")});
  }
  // Situational here: left out without a birth date, which DMG01 and DMG02 need.
  if (rules.OtherPayerSubscriberDemographics && !IsBlank(birth_date))
    AddDMG(context.Document, {"D8", birth_date, sex});
  AddOI(context.Document,
        {"", "", FieldValue(context, "v2300_CLM08"), FieldValue(context, "v2300_CLM10"), "",
         FieldValue(context, "v2300_CLM09")});
  RequireName(context, last_name,
              "the other subscriber's last name (Members LastName of SecondaryInsuredID)");
  RequireName(context, payer_name, "the other payer's name (Entities LastName)");
  AddNM1(context.Document,
         {"IL", entity_type, last_name, first_name, middle_name, "", "", "MI", member_number});
  AddNM1(context.Document,
         {"PR", 2, payer_name, "", "", "", "", "PI", context.OtherPayerIdentifier});
  if (!FieldValue(context, "v2330B_REF02").empty() && context.BilledToLaterPayer) {
    const platform::database::Recordset row = statements.AdjudicationDate.Open({ClaimKey(context)});
    if (!row.IsEOF()) AddDTP(context.Document, {"573", "D8", row.Field("AdjudicationDate")});
  }
  if (!payer_name.empty())
    AddREF(context.Document,
           {FieldValue(context, "v2330B_REF01"), FieldValue(context, "v2330B_REF02")});
}

}  // namespace

void BuildClaimProviderLoops(InterchangeContext& context) {
  // Each claim names its own other payer; none carries over from the previous claim.
  context.OtherPayerIdentifier.clear();

  BuildReferringProvider(context);
  if (context.RenderingLoopNeeded) BuildRenderingProvider(context);
  if (!FieldValue(context, "v2300_AMT02_NE").empty()) AddNM1(context.Document, {"QB", "2", "-"});
  BuildServiceFacility(context);

  const std::string other_payer = context.ClaimRecordset->Field("SecondaryPayerID");
  if (!other_payer.empty() && other_payer != "0")
    BuildOtherPayer(context);
  else if (context.BilledToLaterPayer)
    // The later payer needs the earlier one's adjudication (2320, 2330A/B, SVD).
    RaiseInconsistentClaim(context,
                           "billed to a later payer without other-payer data "
                           "(SecondaryPayerID)");
}

}  // namespace halcyra::x12utils::m837Data
