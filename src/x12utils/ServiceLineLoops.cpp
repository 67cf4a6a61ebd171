#include "x12utils/ServiceLineLoops.h"

#include <array>
#include <cstring>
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

namespace {

// The current line's values (context.CurrentLineNo), by variables resolved when
// compiled: some fifty reads a line, none of which needs the variable's name.
class LineValues {
 public:
  explicit LineValues(const InterchangeContext& context) : context_(context) {}
  std::string operator()(mX12Utils::Variable variable) const {
    return mX12Utils::FieldValue(context_, variable);
  }

 private:
  const InterchangeContext& context_;
};

bool IsMedicare(const std::string& filing_code) {
  return filing_code == "MB" || filing_code == "MA";
}

void BuildDmercSegments(InterchangeContext& context, const LineValues& value,
                        const std::string& procedure, const std::string& category,
                        long blood_test) {
  AddSV5(context.Document, {"HC", procedure, "DA", value("v2400_SV503"), value("v2400_SV504"),
                            value("v2400_SV505"), value("v2400_SV506")});
  const VersionRules& rules = RulesOf(context);
  AddPWK(context.Document, {"CT", IsMedicare(context.ClaimFilingCode) ? "AD" : "NS"});
  if (category == "09")
    AddCR3(context.Document, {value("v2400_CR301"), "MO", value("v2400_CR303")});
  if (category == "11" && rules.OxygenTherapy) {
    const std::string quantity = value("DMERCBloodTestQty");
    const std::string result = value("DMERCOxyTestResult");
    X12Values cr5(18);
    cr5[0] = value("v2400_CR501");
    cr5[1] = value("v2400_CR502");
    cr5[9] = blood_test == 1 ? quantity : "";
    cr5[10] = blood_test != 1 ? quantity : "";
    cr5[11] = value("v2400_CR512");
    cr5[12] = result == "1" ? "1" : "";
    cr5[13] = result == "2" ? "2" : "";
    cr5[14] = result == "3" ? "3" : "";
    AddCR5(context.Document, std::move(cr5));
  }
  // 5010 certifies DME by CRC*09 only: oxygen's category 11 went with CR5.
  if (category != "11" || rules.OxygenTherapy) AddCRC(context.Document, {category, "Y", "38"});
}

void BuildOrderingProvider(InterchangeContext& context, const LineValues& value) {
  const std::string provider = value("OrderingProviderID");
  if (ToWholeNumberOrZero(provider, "OrderingProviderID") <= 0) return;
  InterchangeStatements& statements = *context.Statements;
  const platform::database::Recordset& row =
      statements.Lookup(statements.OrderingProvider, provider, true);
  if (row.IsEOF()) return;
  const std::string last = Trim(row.Field("OrdProvLastName"));
  RequireName(context, last,
              "line " + std::to_string(context.CurrentLineNo) +
                  ": the ordering provider's last name (MasterProviders LastName of provider " +
                  provider + ")");
  const std::string first = Trim(row.Field("OrdProvFirstName"));
  const std::string middle = Trim(row.Field("OrdProvMiddleName"));
  const ProviderIdentifiers id =
      IdentifyProviderFor(RulesOf(context), row.Field("OrdProvIDCode"), row.Field("OrdProvID"),
                          row.Field("NPINumber"), ReadsTrue(row.Field("UseNPI")));
  AddNM1(context.Document,
         {"DK", row.Field("OrdProvEntityType"), last, first, middle, "", "", id.NM108, id.NM109});
  AddN3(context.Document, {row.Field("OrdProvAddress1"), row.Field("OrdProvAddress2")});
  AddN4(context.Document,
        {row.Field("OrdProvCity"), row.Field("OrdProvState"), row.Field("OrdProvZipCode")});
  AddREF(context.Document, {id.REF01, id.REF02});
  std::string contact = first;
  if (!middle.empty()) contact += " " + middle;
  contact += " " + last;
  const std::string phone = RulesOf(context).ContactPhoneDigitsOnly
                                ? PhoneDigits(row.Field("OrdProvPhone"))
                                : row.Field("OrdProvPhone");
  AddPER(context.Document, {"IC", contact.substr(0, 60), "TE", phone});
}

// One CAS per run of at most six adjustments of the same group.
void BuildAdjustments(InterchangeContext& context, const std::string& line_id) {
  platform::database::Recordset rows = context.Statements->LineAdjustments.Open(
      {platform::database::Value(static_cast<std::int64_t>(context.CurrentClaimID)),
       KeyParameter(line_id)});
  while (!rows.IsEOF()) {
    const std::string group = rows.Field("GroupCode");
    X12Values cas(19);
    cas[0] = group;
    for (std::size_t k = 0; k < 6 && !rows.IsEOF() && rows.Field("GroupCode") == group;
         ++k, rows.MoveNext()) {
      cas[1 + 3 * k] = rows.Field("CodeValue");
      cas[2 + 3 * k] = rows.Field("Amount");
    }
    AddCAS(context.Document, std::move(cas));
  }
}

// The line's four procedure modifiers and description, into a composite that holds
// them from `first` on (SV101_03-07, and SVD03_03-07 after an adjustment).
void CopyProcedureModifiers(const LineValues& value, X12Values& values, std::size_t first) {
  static constexpr mX12Utils::Variable kModifiers[] = {
      "v2400_SV101_03", "v2400_SV101_04", "v2400_SV101_05", "v2400_SV101_06", "v2400_SV101_07"};
  for (std::size_t i = 0; i < std::size(kModifiers); ++i) values[first + i] = value(kModifiers[i]);
}

void BuildOtherPayerAdjudication(InterchangeContext& context, const LineValues& value,
                                 const std::string& procedure) {
  X12Values svd(11);
  svd[0] = context.OtherPayerIdentifier;
  svd[1] = value("v2430_SVD02");
  svd[2] = "HC";
  svd[3] = procedure;
  CopyProcedureModifiers(value, svd, 4);
  svd[10] = value("v2400_SV104");
  AddSVD(context.Document, std::move(svd));
  BuildAdjustments(context, context.LineRecordset.Field("LineID"));
  AddDTP(context.Document, {"573", "D8", value("v2430_DTP_573")});
}

void BuildCertificateForm(InterchangeContext& context, const LineValues& value) {
  const std::string info = value("DMERCInfoID");
  if (info.empty() || ToWholeNumber(info, "DMERCInfoID") <= 0) return;
  platform::database::Recordset rows =
      context.Statements->CertificateForm.Open({KeyParameter(info)});
  if (rows.IsEOF()) return;
  AddLQ(context.Document, {"UT", rows.Field("FormCode")});
  for (; !rows.IsEOF(); rows.MoveNext()) {
    const std::string type = Trim(rows.Field("FieldType"));
    const std::string answer = rows.Field("FieldValue");
    X12Values frm{rows.Field("FieldCode")};
    if (type == "1") frm = {frm[0], answer};
    if (type == "2") frm = {frm[0], "", answer};
    if (type == "3") frm = {frm[0], "", "", ToX12Date(answer, "FieldValue")};
    if (type == "4") frm = {frm[0], "", "", "", answer};
    AddFRM(context.Document, std::move(frm));
  }
}

}  // namespace

void BuildServiceLines(InterchangeContext& context) {
  context.LineRecordset = context.Statements->Lines.Open(
      {platform::database::Value(static_cast<std::int64_t>(context.CurrentClaimID))});
  // Every claim's lines come from the same statement, with the same columns.
  if (context.LineColumns.empty())
    context.LineColumns = mX12Utils::BindFieldCatalogue(context, context.LineRecordset);
  for (context.CurrentLineNo = 1; !context.LineRecordset.IsEOF(); ++context.CurrentLineNo) {
    BuildServiceLine(context, context.CurrentLineNo);
    context.LineRecordset.MoveNext();
  }
}

void BuildServiceLine(InterchangeContext& context, long LineNo) {
  const LineValues value(context);
  const std::string procedure = value("v2400_SV101_02");
  if (IsBlank(procedure)) return;

  AddLX(context.Document, {LineNo});
  X12Values sv1(30);
  sv1[0] = "HC";
  sv1[1] = procedure;
  CopyProcedureModifiers(value, sv1, 2);
  sv1[7] = value("v2400_SV102");
  sv1[8] = value("v2400_SV103");
  sv1[9] = value("v2400_SV104");
  sv1[10] = value("v2400_SV105");
  sv1[11] = value("v2400_SV106");
  sv1[12] = value("v2400_SV107_01");
  sv1[13] = value("v2400_SV107_02");
  sv1[14] = value("v2400_SV107_03");
  sv1[15] = value("v2400_SV107_04");
  sv1[17] = ToBoolean(value("v2400_SV109"), "Emergency") ? "Y" : "";
  sv1[19] = value("v2400_SV111");
  sv1[20] = ToBoolean(value("v2400_SV112"), "FamilyPlan") ? "Y" : "";
  sv1[23] = value("v2400_SV115");
  AddSV1(context.Document, std::move(sv1));

  const bool dmerc = !value("AddDMERCInfo").empty();
  const std::string category = dmerc ? value("DMERCCategory") : std::string();
  const long blood_test =
      dmerc && category == "11" ? ToWholeNumber(value("DMERCBloodTest"), "DMERCBloodTest") : 0;
  if (dmerc) BuildDmercSegments(context, value, procedure, category, blood_test);

  AddDTP(context.Document, {"472", "RD8", value("v2400_DTP03_472")});
  if (dmerc) {
    AddDTP(context.Document, {"607", "D8", value("v2400_DTP03_607")});
    AddDTP(context.Document, {"463", "D8", value("v2400_DTP03_463")});
    AddDTP(context.Document, {"461", "D8", value("v2400_DTP03_461")});
    if (category == "11" && RulesOf(context).OxygenTherapy)
      AddDTP(context.Document,
             {blood_test == 1 ? "480" : "481", "D8", value("DMERCBloodTestDate")});
  }
  AddMEA(context.Document, {"TR", value("v2400_MEA102"), value("v2400_MEA103")});
  AddMEA(context.Document, {"TR", value("v2400_MEA202"), value("v2400_MEA203")});
  if (context.BilledToLaterPayer) AddCN1(context.Document, {"09", value("v2400_CN102")});
  AddREF(context.Document, {"6R", value("v2400_REF02_6R")});
  AddREF(context.Document, {"F4", value("v2400_REF02_F4")});
  if (context.BilledToLaterPayer) AddAMT(context.Document, {"AAE", value("v2400_AMT02_AAE")});
  AddNTE(context.Document, {"ADD", value("v2400_NTE02")});
  AddPS1(context.Document, {value("v2400_PS101"), value("v2400_PS102")});

  const std::string purchased_service = value("v2420B_REF01");
  if (!purchased_service.empty()) {
    AddNM1(context.Document, {"QB", "2", "@"});
    if (SendsProviderReference(RulesOf(context), "1C"))
      AddREF(context.Document, {"1C", purchased_service});
  }
  const std::string facility = value("v2310C_NM103");
  const std::string address = value("v2420C_N301");
  const std::string city = value("v2420C_N401");
  RequireNameOf(context, facility, {address, city},
                "line " + std::to_string(LineNo) +
                    ": the service facility's name (OutsideFacilities FacilityName)");
  const std::string_view entity = RulesOf(context).FacilityEntityCode;
  AddNM1(context.Document,
         {entity.empty() ? value("v2420C_NM101") : std::string(entity), "2", facility});
  AddN3(context.Document, {address, value("v2420C_N302")});
  AddN4(context.Document, {city, value("v2420C_N402"), value("v2420C_N403")});
  BuildOrderingProvider(context, value);
  if (context.BilledToLaterPayer) BuildOtherPayerAdjudication(context, value, procedure);
  if (dmerc) BuildCertificateForm(context, value);
}

}  // namespace halcyra::x12utils::m837Data
