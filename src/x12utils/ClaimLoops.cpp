#include "x12utils/ClaimLoops.h"

#include <array>
#include <string>

#include "x12utils/InterchangeStatements.h"
#include "x12utils/X12BuilderState.h"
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

void BuildSubscriberLevel(const std::string& relation) {
  X12BuilderState& state = BuilderState();
  const bool subscriber_is_patient = relation == "18";
  AddHL({"2", "1", "22", subscriber_is_patient ? "0" : "1"});

  std::string responsibility;
  switch (ToWholeNumber(GetFieldValue("v2000B_SBR01"), "PriPayerIDResp")) {
    case 1:
      responsibility = "P";
      state.BilledToLaterPayer = false;
      break;
    case 2:
      responsibility = "S";
      state.BilledToLaterPayer = true;
      break;
    case 3:
      responsibility = "T";
      state.BilledToLaterPayer = true;
      break;
    default:
      // Not a responsibility the claims application stores: no SBR01, and no
      // other-payer data either.
      state.BilledToLaterPayer = false;
      break;
  }
  const std::string insurance_type = responsibility != "P" && IsMedicare(state.ClaimFilingCode)
                                         ? GetFieldValue("v2000B_SBR05")
                                         : std::string();
  AddSBR({responsibility, subscriber_is_patient ? "18" : "", GetFieldValue("v2000B_SBR03"),
          GetFieldValue("v2000B_SBR04"), insurance_type, "", "", "", state.ClaimFilingCode});

  if (subscriber_is_patient) {
    const std::string pregnancy = Trim(GetFieldValue("v2000B_PAT09")) == "Y" ? "Y" : "";
    const std::string date_of_death = GetFieldValue("v2000B_PAT06");
    const std::string weight = GetFieldValue("v2000B_PAT08");
    if (!IsBlank(date_of_death) || !IsBlank(weight) || !pregnancy.empty())
      AddPAT({"", "", "", "", "D8", date_of_death, "01", weight, pregnancy});
  }
}

void BuildSubscriberName(const std::string& relation) {
  AddNM1({"IL", GetFieldValue("v2010BA_NM102"), GetFieldValue("v2010BA_NM103"),
          GetFieldValue("v2010BA_NM104"), GetFieldValue("v2010BA_NM105"), "",
          GetFieldValue("v2010BA_NM107"), "MI", GetFieldValue("v2010BA_NM109")});
  if (relation == "18") {
    AddN3({GetFieldValue("v2010BA_N301"), GetFieldValue("v2010BA_N302")});
    AddN4({GetFieldValue("v2010BA_N401"), GetFieldValue("v2010BA_N402"),
           GetFieldValue("v2010BA_N403")});
    AddDMG({"D8", GetFieldValue("v2010BA_DMG02"), GetFieldValue("v2010BA_DMG03")});
  }
  if (!IsMedicare(BuilderState().ClaimFilingCode))
    AddREF({GetFieldValue("v2010BA_REF01_1"), GetFieldValue("v2010BA_REF02_1")});
}

void BuildPayerName() {
  const X12BuilderState& state = BuilderState();
  AddNM1({"PR", 2, state.PayerName, "", "", "", "", "PI", state.PayerIdentifier});
}

void BuildPatientLevel() {
  AddHL({"3", "2", "23", "0"});
  const std::string pregnancy = GetFieldValue("v2000C_PAT09") == "Y" ? "Y" : "";
  AddPAT({GetFieldValue("v2000C_PAT01"), "", "", "", "D8", GetFieldValue("v2000C_PAT06"), "01",
          GetFieldValue("v2000C_PAT08"), pregnancy});
  AddNM1({"QC", "1", GetFieldValue("v2010CA_NM103"), GetFieldValue("v2010CA_NM104"),
          GetFieldValue("v2010CA_NM105"), "", GetFieldValue("v2010CA_NM107"), "MI",
          GetFieldValue("v2010CA_NM109")});
  AddN3({GetFieldValue("v2010CA_N301"), GetFieldValue("v2010CA_N302")});
  AddN4({GetFieldValue("v2010CA_N401"), GetFieldValue("v2010CA_N402"),
         GetFieldValue("v2010CA_N403")});
  AddDMG({"D8", GetFieldValue("v2010CA_DMG02"), GetFieldValue("v2010CA_DMG03")});
  const std::string ssn_code = GetFieldValue("v2010CA_REF01");
  const std::string ssn = GetFieldValue("v2010CA_REF02");
  if (!IsBlank(ssn_code) && !IsBlank(ssn)) AddREF({ssn_code, ssn});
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

void BuildClaimDates() {
  const long problem = ToWholeNumber(GetFieldValue("CurrentProblem"), "CurrentProblem");
  for (const ClaimDate& row : kClaimDates) {
    if (row.problem != 0 && problem != row.problem) continue;
    std::string value = GetFieldValue(row.variable);
    // The ambulance's admission date stands in for a missing hospitalization date.
    if (std::string(row.qualifier) == "435" && IsBlank(value))
      value = GetFieldValue("v2300_DTP03_435_AMB");
    if (IsBlank(value)) continue;
    AddDTP({row.qualifier, "D8", ToX12Date(value, row.variable)});
  }
}

void BuildClaimInformation() {
  X12BuilderState& state = BuilderState();

  std::array<std::string, 3> causes;
  std::size_t found = 0;
  for (const auto& [variable, code] :
       {std::pair{"CondRelAutoAccident", "AA"}, std::pair{"CondRelEmployment", "EM"},
        std::pair{"CondRelOtherAccident", "OA"}, std::pair{"CondRelAnotherParty", "AP"}}) {
    if (GetFieldValue(variable) == "True" && found < causes.size()) causes[found++] = code;
  }

  const std::string frequency = IsBlank(GetFieldValue("v2300_REF02_F8")) ? "1" : "7";
  X12Values clm(26);
  clm[0] = GetFieldValue("v2300_CLM01");
  clm[1] = GetFieldValue("v2300_CLM02");
  clm[4] = GetFieldValue("v2300_CLM05_01");
  clm[6] = frequency;
  clm[7] = GetFieldValue("v2300_CLM06");
  clm[8] = GetFieldValue("v2300_CLM07");
  clm[9] = GetFieldValue("v2300_CLM08");
  clm[10] = GetFieldValue("v2300_CLM09");
  clm[11] = GetFieldValue("v2300_CLM10");
  clm[12] = causes[0];
  clm[13] = causes[1];
  clm[14] = causes[2];
  clm[15] = GetFieldValue("v2300_CLM11_04");
  clm[16] = GetFieldValue("v2300_CLM11_05");
  clm[17] = GetFieldValue("v2300_CLM12");
  clm[21] = GetFieldValue("v2300_CLM16");
  AddCLM(std::move(clm));

  BuildClaimDates();

  if (state.BilledToLaterPayer) {
    const platform::database::Recordset sum = state.Statements->ObligatedToAcceptSum.Open(
        {static_cast<std::int64_t>(state.CurrentClaimID)});
    AddCN1({"09", sum.IsEOF() ? std::string() : sum.Field(0)});
  }

  AddAMT({"F5", GetFieldValue("v2300_AMT02_F5")});
  AddAMT({"NE", GetFieldValue("v2300_AMT02_NE")});

  if (IsMedicare(state.ClaimFilingCode)) AddREF({"EW", state.BillingMammographyCert});
  AddREF({"9F", GetFieldValue("v2300_REF02_9F")});
  AddREF({"G1", GetFieldValue("v2300_REF02_G1")});
  AddREF({"F8", GetFieldValue("v2300_REF02_F8")});
  AddREF({"X4", state.BillingCLIANumber});

  AddNTE({"ADD", GetFieldValue("v2300_NTE02")});

  AddCR1({"LB", GetFieldValue("v2300_CR102"), GetFieldValue("v2300_CR103"),
          GetFieldValue("v2300_CR104"), "DH", GetFieldValue("v2300_CR106"), "", "",
          GetFieldValue("v2300_CR109"), GetFieldValue("v2300_CR110")});
  AddCR2({"", "", "", "", "", "", "", GetFieldValue("v2300_CR208"), "",
          GetFieldValue("v2300_CR210"), "", GetFieldValue("v2300_CR212") == "0" ? "N" : "Y"});
  AddCRC({"07", "Y", GetFieldValue("v2300_CRC03_07")});
  if (ToBoolean(GetFieldValue("HomeBoundInd"), "HomeBoundInd")) AddCRC({"75", "Y", "IH"});

  X12Values hi(56);
  hi[0] = "BK";
  hi[1] = GetFieldValue("v2300_HI01_02");
  for (int n = 2; n <= 8; ++n) {
    const std::size_t at = static_cast<std::size_t>((n - 1) * 7);
    hi[at] = "BF";
    hi[at + 1] = GetFieldValue("v2300_HI0" + std::to_string(n) + "_02");
  }
  AddHI(std::move(hi));
}

}  // namespace

void BuildSubscriberPatientAndClaimLoops() {
  X12BuilderState& state = BuilderState();
  const std::string relation = GetFieldValue("v2000B_SBR02");
  state.ClaimFilingCode = GetFieldValue("v2000B_SBR09");

  BuildSubscriberLevel(relation);
  BuildSubscriberName(relation);
  BuildPayerName();
  if (relation != "18") BuildPatientLevel();
  BuildClaimInformation();
}

}  // namespace halcyra::x12utils::m837Data
