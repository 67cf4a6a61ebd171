#include "x12utils/ClaimLoops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "x12utils/FieldCatalogueContent.h"
#include "x12utils/InconsistentClaim.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/VersionRules.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;
using mX12Utils::FieldValue;

namespace {

bool IsMedicare(const std::string& filing_code) {
  return filing_code == "MB" || filing_code == "MA";
}

void BuildSubscriberLevel(InterchangeContext& context, const std::string& relation) {
  const bool subscriber_is_patient = relation == "18";
  AddHL(context.Document, {"2", "1", "22", subscriber_is_patient ? "0" : "1"});

  std::string responsibility;
  const long code = ToWholeNumber(FieldValue(context, "v2000B_SBR01"), "PriPayerIDResp");
  switch (code) {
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
      // SBR01 is mandatory: without it the payer rejects the claim.
      RaiseInconsistentClaim(context, "payer responsibility " + std::to_string(code) +
                                          " is not 1, 2 or 3 (PriPayerIDResp)");
  }
  const std::string insurance_type = responsibility != "P" && IsMedicare(context.ClaimFilingCode)
                                         ? FieldValue(context, "v2000B_SBR05")
                                         : std::string();
  AddSBR(
      context.Document,
      {responsibility, subscriber_is_patient ? "18" : "", FieldValue(context, "v2000B_SBR03"),
       FieldValue(context, "v2000B_SBR04"), insurance_type, "", "", "", context.ClaimFilingCode});

  if (subscriber_is_patient) {
    const std::string pregnancy = Trim(FieldValue(context, "v2000B_PAT09")) == "Y" ? "Y" : "";
    const std::string date_of_death = FieldValue(context, "v2000B_PAT06");
    const std::string weight = FieldValue(context, "v2000B_PAT08");
    if (!IsBlank(date_of_death) || !IsBlank(weight) || !pregnancy.empty())
      AddPAT(context.Document, {"", "", "", "", "D8", date_of_death, "01", weight, pregnancy});
  }
}

void BuildSubscriberName(InterchangeContext& context, const std::string& relation) {
  const std::string last_name = FieldValue(context, "v2010BA_NM103");
  RequireName(context, last_name, "the subscriber's last name (InsuredLastName)");
  AddNM1(context.Document,
         {"IL", FieldValue(context, "v2010BA_NM102"), last_name,
          FieldValue(context, "v2010BA_NM104"), FieldValue(context, "v2010BA_NM105"), "",
          FieldValue(context, "v2010BA_NM107"), "MI", FieldValue(context, "v2010BA_NM109")});
  if (relation == "18") {
    AddN3(context.Document,
          {FieldValue(context, "v2010BA_N301"), FieldValue(context, "v2010BA_N302")});
    AddN4(context.Document,
          {FieldValue(context, "v2010BA_N401"), FieldValue(context, "v2010BA_N402"),
           FieldValue(context, "v2010BA_N403")});
    // DMG01 and DMG02 are required here: without the date the segment is broken.
    const std::string birth_date = FieldValue(context, "v2010BA_DMG02");
    RequireValue(context, birth_date,
                 "the subscriber's birth date (InsuredBirthDate; the subscriber is the patient)");
    AddDMG(context.Document, {"D8", birth_date, FieldValue(context, "v2010BA_DMG03")});
  }
  if (!IsMedicare(context.ClaimFilingCode))
    AddREF(context.Document,
           {FieldValue(context, "v2010BA_REF01_1"), FieldValue(context, "v2010BA_REF02_1")});
}

void BuildPayerName(InterchangeContext& context) {
  RequireName(context, context.PayerName, "the payer's name (Entities LastName)");
  AddNM1(context.Document,
         {"PR", 2, context.PayerName, "", "", "", "", "PI", context.PayerIdentifier});
}

void BuildPatientLevel(InterchangeContext& context) {
  AddHL(context.Document, {"3", "2", "23", "0"});
  const std::string pregnancy = FieldValue(context, "v2000C_PAT09") == "Y" ? "Y" : "";
  AddPAT(context.Document, {FieldValue(context, "v2000C_PAT01"), "", "", "", "D8",
                            FieldValue(context, "v2000C_PAT06"), "01",
                            FieldValue(context, "v2000C_PAT08"), pregnancy});
  const std::string last_name = FieldValue(context, "v2010CA_NM103");
  RequireName(context, last_name, "the patient's last name (PatientLastName)");
  AddNM1(context.Document,
         {"QC", "1", last_name, FieldValue(context, "v2010CA_NM104"),
          FieldValue(context, "v2010CA_NM105"), "", FieldValue(context, "v2010CA_NM107"), "MI",
          FieldValue(context, "v2010CA_NM109")});
  AddN3(context.Document,
        {FieldValue(context, "v2010CA_N301"), FieldValue(context, "v2010CA_N302")});
  AddN4(context.Document, {FieldValue(context, "v2010CA_N401"), FieldValue(context, "v2010CA_N402"),
                           FieldValue(context, "v2010CA_N403")});
  const std::string birth_date = FieldValue(context, "v2010CA_DMG02");
  RequireValue(context, birth_date, "the patient's birth date (PatientBirthDate)");
  AddDMG(context.Document, {"D8", birth_date, FieldValue(context, "v2010CA_DMG03")});
  const std::string ssn_code = FieldValue(context, "v2010CA_REF01");
  const std::string ssn = FieldValue(context, "v2010CA_REF02");
  if (!IsBlank(ssn_code) && !IsBlank(ssn)) AddREF(context.Document, {ssn_code, ssn});
}

struct ClaimDate {
  const char* qualifier;
  mX12Utils::Variable variable;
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
  const long problem = ToWholeNumber(FieldValue(context, "CurrentProblem"), "CurrentProblem");
  for (const ClaimDate& row : kClaimDates) {
    if (row.problem != 0 && problem != row.problem) continue;
    std::string value = FieldValue(context, row.variable);
    // The ambulance's admission date stands in for a missing hospitalization date.
    if (std::string(row.qualifier) == "435" && IsBlank(value))
      value = FieldValue(context, "v2300_DTP03_435_AMB");
    if (IsBlank(value)) continue;
    AddDTP(context.Document, {row.qualifier, "D8", ToX12Date(value, row.variable.Name())});
  }
}

// CLM07 and CLM09 take fewer codes in 5010, and both are required.
void CheckClaimCodes(const InterchangeContext& context) {
  const std::string assignment = Trim(FieldValue(context, "v2300_CLM07"));
  if (assignment != "A" && assignment != "B" && assignment != "C")
    RaiseInconsistentClaim(context, "the assignment code (MasterProviders MedicareAssignment) '" +
                                        assignment + "' is not A, B or C");
  const std::string release = Trim(FieldValue(context, "v2300_CLM09"));
  if (release != "I" && release != "Y")
    RaiseInconsistentClaim(context, "the release of information code (Members InfoReleaseCode) '" +
                                        release + "' is not I or Y");
}

// The diagnosis code set of a claim: ICD-9-CM while every service is before
// 2015-10-01, ICD-10-CM from then on.
struct CodeSet {
  const char* principal;
  const char* other;
  const char* name;
  bool (*shaped)(const std::string& code);
};

bool IsIcd10Shaped(const std::string& code) {
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  const auto either = [&](char c) { return letter(c) || digit(c); };
  return code.size() >= 3 && code.size() <= 7 && letter(code[0]) && digit(code[1]) &&
         std::all_of(code.begin() + 2, code.end(), either);
}

bool IsIcd9Shaped(const std::string& code) {
  const auto digits = [&](std::size_t from) {
    return std::all_of(code.begin() + static_cast<std::ptrdiff_t>(from), code.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  if (code.empty()) return false;
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
  if (first == 'E') return code.size() >= 4 && code.size() <= 5 && digits(1);
  if (first == 'V') return code.size() >= 3 && code.size() <= 5 && digits(1);
  return code.size() >= 3 && code.size() <= 5 && digits(0);
}

constexpr CodeSet kIcd9{"BK", "BF", "ICD-9-CM (services before 2015-10-01)", IsIcd9Shaped};
constexpr CodeSet kIcd10{"ABK", "ABF", "ICD-10-CM (services from 2015-10-01 on)", IsIcd10Shaped};

const CodeSet& DiagnosisCodeSet(InterchangeContext& context) {
  if (!RulesOf(context).DiagnosisQualifiersByDate) return kIcd9;
  const platform::database::Recordset latest = context.Statements->LatestServiceDate.Open(
      {static_cast<std::int64_t>(context.CurrentClaimID)});
  const std::string date = latest.IsEOF()
                               ? std::string()
                               : std::max(latest.Field("LatestFrom"), latest.Field("LatestTo"));
  return !date.empty() && date < "20151001" ? kIcd9 : kIcd10;
}

// A diagnosis as 5010 carries it: without the dot, and of the claim's code set.
std::string DiagnosisCode(const InterchangeContext& context, const CodeSet& codes, std::size_t n,
                          const std::string& stored) {
  std::string code = Trim(stored);
  std::erase(code, '.');
  if (!code.empty() && !codes.shaped(code))
    RaiseInconsistentClaim(context, "diagnosis " + std::to_string(n) + " '" + stored +
                                        "' (DiagCode" + std::to_string(n) + ") is not an " +
                                        codes.name + " code");
  return code;
}

void BuildClaimInformation(InterchangeContext& context) {
  std::array<std::string, 3> causes;
  std::size_t found = 0;
  for (const auto& [variable, code] :
       {std::pair{mX12Utils::Variable("CondRelAutoAccident"), "AA"},
        std::pair{mX12Utils::Variable("CondRelEmployment"), "EM"},
        std::pair{mX12Utils::Variable("CondRelOtherAccident"), "OA"},
        std::pair{mX12Utils::Variable("CondRelAnotherParty"), "AP"}}) {
    if (std::string_view(code) == "AP" && !RulesOf(context).AnotherPartyCause) continue;
    if (FieldValue(context, variable) == "True" && found < causes.size()) causes[found++] = code;
  }

  const VersionRules& rules = RulesOf(context);
  const std::string frequency = IsBlank(FieldValue(context, "v2300_REF02_F8")) ? "1" : "7";
  if (rules.AssignmentAndReleaseCodes) CheckClaimCodes(context);
  X12Values clm(26);
  clm[0] = FieldValue(context, "v2300_CLM01");
  clm[1] = FieldValue(context, "v2300_CLM02");
  clm[4] = FieldValue(context, "v2300_CLM05_01");
  if (rules.FacilityCodeQualifier) clm[5] = "B";
  clm[6] = frequency;
  clm[7] = FieldValue(context, "v2300_CLM06");
  clm[8] = FieldValue(context, "v2300_CLM07");
  clm[9] = FieldValue(context, "v2300_CLM08");
  clm[10] = FieldValue(context, "v2300_CLM09");
  clm[11] = FieldValue(context, "v2300_CLM10");
  clm[12] = causes[0];
  clm[13] = causes[1];
  clm[14] = causes[2];
  clm[15] = FieldValue(context, "v2300_CLM11_04");
  clm[16] = FieldValue(context, "v2300_CLM11_05");
  clm[17] = FieldValue(context, "v2300_CLM12");
  clm[21] = FieldValue(context, "v2300_CLM16");
  AddCLM(context.Document, std::move(clm));

  BuildClaimDates(context);

  if (context.BilledToLaterPayer) {
    const platform::database::Recordset sum = context.Statements->ObligatedToAcceptSum.Open(
        {static_cast<std::int64_t>(context.CurrentClaimID)});
    AddCN1(context.Document, {"09", sum.IsEOF() ? std::string() : sum.Field(0)});
  }

  AddAMT(context.Document, {"F5", FieldValue(context, "v2300_AMT02_F5")});
  AddAMT(context.Document, {"NE", FieldValue(context, "v2300_AMT02_NE")});

  if (IsMedicare(context.ClaimFilingCode))
    AddREF(context.Document, {"EW", context.BillingMammographyCert});
  AddREF(context.Document, {"9F", FieldValue(context, "v2300_REF02_9F")});
  AddREF(context.Document, {"G1", FieldValue(context, "v2300_REF02_G1")});
  AddREF(context.Document, {"F8", FieldValue(context, "v2300_REF02_F8")});
  AddREF(context.Document, {"X4", context.BillingCLIANumber});

  AddNTE(context.Document, {"ADD", FieldValue(context, "v2300_NTE02")});

  X12Values cr1{"LB",
                FieldValue(context, "v2300_CR102"),
                FieldValue(context, "v2300_CR103"),
                FieldValue(context, "v2300_CR104"),
                "DH",
                FieldValue(context, "v2300_CR106"),
                "",
                "",
                FieldValue(context, "v2300_CR109"),
                FieldValue(context, "v2300_CR110")};
  if (rules.AmbulanceTransportCode)
    AddCR1(context.Document, std::move(cr1));
  else
    AddCR1ByReason(context.Document, std::move(cr1));
  AddCR2(context.Document, {"", "", "", "", "", "", "", FieldValue(context, "v2300_CR208"), "",
                            FieldValue(context, "v2300_CR210"), "",
                            !rules.SpinalXRayAvailability               ? ""
                            : FieldValue(context, "v2300_CR212") == "0" ? "N"
                                                                        : "Y"});
  AddCRC(context.Document, {"07", "Y", FieldValue(context, "v2300_CRC03_07")});
  if (ToBoolean(FieldValue(context, "HomeBoundInd"), "HomeBoundInd"))
    AddCRC(context.Document, {"75", "Y", "IH"});

  static constexpr mX12Utils::Variable kDiagnoses[] = {
      "v2300_HI01_02", "v2300_HI02_02", "v2300_HI03_02", "v2300_HI04_02",
      "v2300_HI05_02", "v2300_HI06_02", "v2300_HI07_02", "v2300_HI08_02"};
  const CodeSet& codes = DiagnosisCodeSet(context);
  X12Values hi(56);
  for (std::size_t n = 1; n <= 8; ++n) {
    const std::size_t at = (n - 1) * 7;
    hi[at] = n == 1 ? codes.principal : codes.other;
    hi[at + 1] = rules.DiagnosisQualifiersByDate
                     ? DiagnosisCode(context, codes, n, FieldValue(context, kDiagnoses[n - 1]))
                     : FieldValue(context, kDiagnoses[n - 1]);
  }
  AddHI(context.Document, std::move(hi));
}

}  // namespace

void BuildSubscriberPatientAndClaimLoops(InterchangeContext& context) {
  const std::string relation = FieldValue(context, "v2000B_SBR02");
  context.ClaimFilingCode = FieldValue(context, "v2000B_SBR09");
  if (RulesOf(context).FilingIndicatorRequired)
    RequireValue(context, context.ClaimFilingCode, "the claim filing indicator (FilingIndicator)");

  BuildSubscriberLevel(context, relation);
  BuildSubscriberName(context, relation);
  BuildPayerName(context);
  if (relation != "18") BuildPatientLevel(context);
  BuildClaimInformation(context);
}

}  // namespace halcyra::x12utils::m837Data
