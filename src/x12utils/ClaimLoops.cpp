#include "x12utils/ClaimLoops.h"

#include <array>
#include <string>

#include "x12utils/InterchangeContext.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;
using mX12Utils::GetFieldValue;

namespace {

bool IsMedicare(const std::string& filing_code) {
  return filing_code == "MB" || filing_code == "MA";
}

void BuildSubscriberLevel(InterchangeContext& context, const std::string& relation) {
  const bool subscriber_is_patient = relation == "18";
  AddHL(context.Document, {"2", "1", "22", subscriber_is_patient ? "0" : "1"});

  std::string responsibility;
  switch (ToWholeNumber(GetFieldValue(context, "v2000B_SBR01"), "PriPayerIDResp")) {
    case 1:
      responsibility = "P";
      context.BilledToLaterPayer = false;
      break;
    case 2:
      responsibility = "S";
      context.BilledToLaterPayer = true;
      break;
    case 3:
      responsibility = "T";
      context.BilledToLaterPayer = true;
      break;
    default:
      // Not a responsibility the claims application stores: no SBR01, and no
      // other-payer data either.
      context.BilledToLaterPayer = false;
      break;
  }
  const std::string insurance_type = responsibility != "P" && IsMedicare(context.ClaimFilingCode)
                                         ? GetFieldValue(context, "v2000B_SBR05")
                                         : std::string();
  AddSBR(context.Document,
         {responsibility, subscriber_is_patient ? "18" : "", GetFieldValue(context, "v2000B_SBR03"),
          GetFieldValue(context, "v2000B_SBR04"), insurance_type, "", "", "",
          context.ClaimFilingCode});

  if (subscriber_is_patient) {
    const std::string pregnancy = Trim(GetFieldValue(context, "v2000B_PAT09")) == "Y" ? "Y" : "";
    const std::string date_of_death = GetFieldValue(context, "v2000B_PAT06");
    const std::string weight = GetFieldValue(context, "v2000B_PAT08");
    if (!IsBlank(date_of_death) || !IsBlank(weight) || !pregnancy.empty())
      AddPAT(context.Document, {"", "", "", "", "D8", date_of_death, "01", weight, pregnancy});
  }
}

void BuildSubscriberName(InterchangeContext& context, const std::string& relation) {
  AddNM1(context.Document,
         {"IL", GetFieldValue(context, "v2010BA_NM102"), GetFieldValue(context, "v2010BA_NM103"),
          GetFieldValue(context, "v2010BA_NM104"), GetFieldValue(context, "v2010BA_NM105"), "",
          GetFieldValue(context, "v2010BA_NM107"), "MI", GetFieldValue(context, "v2010BA_NM109")});
  if (relation == "18") {
    AddN3(context.Document,
          {GetFieldValue(context, "v2010BA_N301"), GetFieldValue(context, "v2010BA_N302")});
    AddN4(context.Document,
          {GetFieldValue(context, "v2010BA_N401"), GetFieldValue(context, "v2010BA_N402"),
           GetFieldValue(context, "v2010BA_N403")});
    AddDMG(context.Document, {"D8", GetFieldValue(context, "v2010BA_DMG02"),
                              GetFieldValue(context, "v2010BA_DMG03")});
  }
  if (!IsMedicare(context.ClaimFilingCode))
    AddREF(context.Document,
           {GetFieldValue(context, "v2010BA_REF01_1"), GetFieldValue(context, "v2010BA_REF02_1")});
}

void BuildPayerName(InterchangeContext& context) {
  AddNM1(context.Document,
         {"PR", 2, context.PayerName, "", "", "", "", "PI", context.PayerIdentifier});
}

void BuildPatientLevel(InterchangeContext& context) {
  AddHL(context.Document, {"3", "2", "23", "0"});
  const std::string pregnancy = GetFieldValue(context, "v2000C_PAT09") == "Y" ? "Y" : "";
  AddPAT(context.Document, {GetFieldValue(context, "v2000C_PAT01"), "", "", "", "D8",
                            GetFieldValue(context, "v2000C_PAT06"), "01",
                            GetFieldValue(context, "v2000C_PAT08"), pregnancy});
  AddNM1(context.Document,
         {"QC", "1", GetFieldValue(context, "v2010CA_NM103"),
          GetFieldValue(context, "v2010CA_NM104"), GetFieldValue(context, "v2010CA_NM105"), "",
          GetFieldValue(context, "v2010CA_NM107"), "MI", GetFieldValue(context, "v2010CA_NM109")});
  AddN3(context.Document,
        {GetFieldValue(context, "v2010CA_N301"), GetFieldValue(context, "v2010CA_N302")});
  AddN4(context.Document,
        {GetFieldValue(context, "v2010CA_N401"), GetFieldValue(context, "v2010CA_N402"),
         GetFieldValue(context, "v2010CA_N403")});
  AddDMG(context.Document,
         {"D8", GetFieldValue(context, "v2010CA_DMG02"), GetFieldValue(context, "v2010CA_DMG03")});
  const std::string ssn_code = GetFieldValue(context, "v2010CA_REF01");
  const std::string ssn = GetFieldValue(context, "v2010CA_REF02");
  if (!IsBlank(ssn_code) && !IsBlank(ssn)) AddREF(context.Document, {ssn_code, ssn});
}

struct ClaimDate {
  const char* qualifier;
  const char* variable;
  int problem;  // the CurrentProblem the date needs; 0 = any
};

constexpr std::array<ClaimDate, 12> kClaimDates{{
    {"454", "v2300_DTP03_454", 0},
    {"304", "v2300_DTP03_304", 0},
    {"431", "v2300_DTP03_431", 3},
    {"453", "v2300_DTP03_453", 0},
    {"438", "v2300_DTP03_438_1", 0},
    {"439", "v2300_DTP03_439_1", 1},
    {"484", "v2300_DTP03_484", 2},
    {"455", "v2300_DTP03_455", 0},
    {"297", "v2300_DTP03_297", 0},
    {"296", "v2300_DTP03_296", 0},
    {"435", "v2300_DTP03_435", 0},
    {"096", "v2300_DTP03_096", 0},
}};

void BuildClaimDates(InterchangeContext& context) {
  const long problem = ToWholeNumber(GetFieldValue(context, "CurrentProblem"), "CurrentProblem");
  for (const ClaimDate& row : kClaimDates) {
    if (row.problem != 0 && problem != row.problem) continue;
    std::string value = GetFieldValue(context, row.variable);
    // The ambulance's admission date stands in for a missing hospitalization date.
    if (std::string(row.qualifier) == "435" && IsBlank(value))
      value = GetFieldValue(context, "v2300_DTP03_435_AMB");
    if (IsBlank(value)) continue;
    AddDTP(context.Document, {row.qualifier, "D8", ToX12Date(value, row.variable)});
  }
}

void BuildClaimInformation(InterchangeContext& context) {
  std::array<std::string, 3> causes;
  std::size_t found = 0;
  for (const auto& [variable, code] :
       {std::pair{"CondRelAutoAccident", "AA"}, std::pair{"CondRelEmployment", "EM"},
        std::pair{"CondRelOtherAccident", "OA"}, std::pair{"CondRelAnotherParty", "AP"}}) {
    if (GetFieldValue(context, variable) == "True" && found < causes.size()) causes[found++] = code;
  }

  const std::string frequency = IsBlank(GetFieldValue(context, "v2300_REF02_F8")) ? "1" : "7";
  X12Values clm(26);
  clm[0] = GetFieldValue(context, "v2300_CLM01");
  clm[1] = GetFieldValue(context, "v2300_CLM02");
  clm[4] = GetFieldValue(context, "v2300_CLM05_01");
  clm[6] = frequency;
  clm[7] = GetFieldValue(context, "v2300_CLM06");
  clm[8] = GetFieldValue(context, "v2300_CLM07");
  clm[9] = GetFieldValue(context, "v2300_CLM08");
  clm[10] = GetFieldValue(context, "v2300_CLM09");
  clm[11] = GetFieldValue(context, "v2300_CLM10");
  clm[12] = causes[0];
  clm[13] = causes[1];
  clm[14] = causes[2];
  clm[15] = GetFieldValue(context, "v2300_CLM11_04");
  clm[16] = GetFieldValue(context, "v2300_CLM11_05");
  clm[17] = GetFieldValue(context, "v2300_CLM12");
  clm[21] = GetFieldValue(context, "v2300_CLM16");
  AddCLM(context.Document, std::move(clm));

  BuildClaimDates(context);

  if (context.BilledToLaterPayer) {
    const platform::database::Recordset sum = context.Statements->ObligatedToAcceptSum.Open(
        {static_cast<std::int64_t>(context.CurrentClaimID)});
    AddCN1(context.Document, {"09", sum.IsEOF() ? std::string() : sum.Field(0)});
  }

  AddAMT(context.Document, {"F5", GetFieldValue(context, "v2300_AMT02_F5")});
  AddAMT(context.Document, {"NE", GetFieldValue(context, "v2300_AMT02_NE")});

  if (IsMedicare(context.ClaimFilingCode))
    AddREF(context.Document, {"EW", context.BillingMammographyCert});
  AddREF(context.Document, {"9F", GetFieldValue(context, "v2300_REF02_9F")});
  AddREF(context.Document, {"G1", GetFieldValue(context, "v2300_REF02_G1")});
  AddREF(context.Document, {"F8", GetFieldValue(context, "v2300_REF02_F8")});
  AddREF(context.Document, {"X4", context.BillingCLIANumber});

  AddNTE(context.Document, {"ADD", GetFieldValue(context, "v2300_NTE02")});

  AddCR1(context.Document,
         {"LB", GetFieldValue(context, "v2300_CR102"), GetFieldValue(context, "v2300_CR103"),
          GetFieldValue(context, "v2300_CR104"), "DH", GetFieldValue(context, "v2300_CR106"), "",
          "", GetFieldValue(context, "v2300_CR109"), GetFieldValue(context, "v2300_CR110")});
  AddCR2(context.Document, {"", "", "", "", "", "", "", GetFieldValue(context, "v2300_CR208"), "",
                            GetFieldValue(context, "v2300_CR210"), "",
                            GetFieldValue(context, "v2300_CR212") == "0" ? "N" : "Y"});
  AddCRC(context.Document, {"07", "Y", GetFieldValue(context, "v2300_CRC03_07")});
  if (ToBoolean(GetFieldValue(context, "HomeBoundInd"), "HomeBoundInd"))
    AddCRC(context.Document, {"75", "Y", "IH"});

  X12Values hi(56);
  hi[0] = "BK";
  hi[1] = GetFieldValue(context, "v2300_HI01_02");
  for (std::size_t n = 2; n <= 8; ++n) {
    const std::size_t at = (n - 1) * 7;
    hi[at] = "BF";
    hi[at + 1] = GetFieldValue(context, "v2300_HI0" + std::to_string(n) + "_02");
  }
  AddHI(context.Document, std::move(hi));
}

}  // namespace

void BuildSubscriberPatientAndClaimLoops(InterchangeContext& context) {
  const std::string relation = GetFieldValue(context, "v2000B_SBR02");
  context.ClaimFilingCode = GetFieldValue(context, "v2000B_SBR09");

  BuildSubscriberLevel(context, relation);
  BuildSubscriberName(context, relation);
  BuildPayerName(context);
  if (relation != "18") BuildPatientLevel(context);
  BuildClaimInformation(context);
}

}  // namespace halcyra::x12utils::m837Data
