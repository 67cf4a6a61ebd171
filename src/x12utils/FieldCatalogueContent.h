#pragma once

#include <array>
#include <string>
#include <string_view>

namespace halcyra::x12utils::m837Data {
struct InterchangeContext;
}

// The claim field catalogue's content, and its variables resolved when the program is
// compiled. Internal to QVLFormX12Utils.
namespace halcyra::x12utils::mX12Utils {

struct CatalogueEntry {
  std::string_view variable;
  std::string_view column;  // kNoColumn ("@@@") for none
};

// Loops 2400, 2420B, 2420C and 2430 name columns of the line query; the others
// columns of the claim query.
inline constexpr std::array<CatalogueEntry, 183> kCatalogue{{
    {"v2000B_SBR02", "InsuredPatientRelation"},
    {"v2000B_SBR01", "PriPayerIDResp"},
    {"v2000B_SBR03", "InsuredGroupNumber"},
    {"v2000B_SBR04", "InsuredGroupName"},
    {"v2000B_SBR05", "InsuredInsuranceTypeCode"},
    {"v2000B_SBR09", "FilingIndicator"},
    {"v2010BA_NM102", "InsuredType"},
    {"v2010BA_NM103", "InsuredLastName"},
    {"v2010BA_NM104", "InsuredFirstName"},
    {"v2010BA_NM105", "InsuredMiddleName"},
    {"v2010BA_NM107", "@@@"},
    {"v2010BA_NM109", "InsuredID"},
    {"v2010CA_NM103", "PatientLastName"},
    {"v2010CA_NM104", "PatientFirstName"},
    {"v2010CA_NM105", "PatientMiddleName"},
    {"v2010CA_NM107", "@@@"},
    {"v2010CA_NM109", "PatientMemberNo"},
    {"v2010CA_DMG02", "PatientBirthDate"},
    {"v2010CA_DMG03", "PatientSex"},
    {"v2000B_PAT06", "@@@"},
    {"v2000B_PAT08", "PatientWeight"},
    {"v2000B_PAT09", "PatientPregnancyInd"},
    {"v2010BA_N301", "InsuredAddress1"},
    {"v2010BA_N302", "InsuredAddress2"},
    {"v2010BA_N401", "InsuredCity"},
    {"v2010BA_N402", "InsuredState"},
    {"v2010BA_N403", "InsuredZipCode"},
    {"v2010BA_DMG02", "InsuredBirthDate"},
    {"v2010BA_DMG03", "InsuredSex"},
    {"v2010BA_REF01_1", "InsuredSSNCode"},
    {"v2010BA_REF02_1", "InsuredSSN"},
    {"v2000C_PAT01", "InsuredPatientRelation"},
    {"v2000C_PAT06", "@@@"},
    {"v2000C_PAT08", "PatientWeight"},
    {"v2000C_PAT09", "PatientPregnancyInd"},
    {"v2010CA_N301", "PatientAddress1"},
    {"v2010CA_N302", "PatientAddress2"},
    {"v2010CA_N401", "PatientCity"},
    {"v2010CA_N402", "PatientState"},
    {"v2010CA_N403", "PatientZipCode"},
    {"v2010CA_REF01", "PatientSSNCode"},
    {"v2010CA_REF02", "PatientSSN"},
    {"v2300_CLM01", "ClaimNumber"},
    {"v2300_CLM02", "ClaimTotal"},
    {"v2300_CLM05_01", "Facility"},
    {"v2300_CLM06", "Signature"},
    {"v2300_CLM07", "MedicareAssignment"},
    {"v2300_CLM08", "Signature"},
    {"v2300_CLM09", "InfoReleaseCode"},
    {"v2300_CLM10", "PatientSignSource"},
    {"CondRelAutoAccident", "CondRelAutoAccident"},
    {"CondRelEmployment", "CondRelEmployment"},
    {"CondRelOtherAccident", "CondRelOtherAccident"},
    {"CondRelAnotherParty", "CondRelAnotherParty"},
    {"v2300_CLM11_04", "CondRelAutoAccidentState"},
    {"v2300_CLM11_05", "@@@"},
    {"v2300_CLM12", "@@@"},
    {"v2300_CLM16", "@@@"},
    {"v2300_DTP03_439_1", "DateOfCurrent"},
    {"CurrentProblem", "CurrentProblem"},
    {"v2300_DTP03_431", "DateOfCurrent"},
    {"v2300_DTP03_484", "DateOfCurrent"},
    {"v2300_DTP03_438_1", "SimiliarIllnessDate"},
    {"v2300_DTP03_297", "UnableToWorkStartDate"},
    {"v2300_DTP03_296", "UnableToWorkEndDate"},
    {"v2300_DTP03_435", "HospitalizationStartDate"},
    {"v2300_DTP03_096", "HospitalizationEndDate"},
    {"v2300_AMT02_F5", "AmountPaid"},
    {"v2300_AMT02_NE", "PurchasedTotal"},
    {"v2300_REF02_G1", "PriorAuthNumber"},
    {"v2300_REF02_F8", "MedicaidResubmitCode"},
    {"v2300_HI01_02", "DiagCode1"},
    {"v2300_HI02_02", "DiagCode2"},
    {"v2300_HI03_02", "DiagCode3"},
    {"v2300_HI04_02", "DiagCode4"},
    {"v2300_HI05_02", "DiagCode5"},
    {"v2300_HI06_02", "DiagCode6"},
    {"v2300_HI07_02", "DiagCode7"},
    {"v2300_HI08_02", "DiagCode8"},
    {"v2310B_NM102", "RenProvEntityType"},
    {"v2310B_NM103", "RenProvLastName"},
    {"v2310B_NM104", "RenProvFirstName"},
    {"v2310B_NM105", "RenProvMiddleName"},
    {"v2310B_NM107", "RenProvNameSuffix"},
    {"v2310B_NM108", "RenProvIDCode"},
    {"v2310B_NM109", "RenProvID"},
    {"v2310B_PRV03", "RenProvTaxonomyCode"},
    {"v2310D_REF01", "@@@"},
    {"v2310D_NM101", "OtherFacilityType"},
    {"v2310D_NM102", "@@@"},
    {"v2310D_NM103", "OtherFacilityName"},
    {"v2310D_NM108", "@@@"},
    {"v2310D_NM109", "@@@"},
    {"v2310D_N301", "OtherFacilityAddress"},
    {"v2310D_N302", "@@@"},
    {"v2310D_N401", "OtherFacilityCity"},
    {"v2310D_N402", "OtherFacilityState"},
    {"v2310D_N403", "OtherFacilityZipCode"},
    {"v2300_NTE02", "Remarks"},
    {"v2300_CR102", "AmbPatientWeight"},
    {"v2300_CR103", "AmbTranspCode"},
    {"v2300_CR104", "AmbTranspReason"},
    {"v2300_CR105", "@@@"},
    {"v2300_CR106", "AmbTranspDistance"},
    {"v2300_CR109", "AmbReasonDesc"},
    {"v2300_CR110", "@@@"},
    {"v2300_DTP03_435_AMB", "AmbHospAdmDate"},
    {"v2300_CRC03_07", "AmbPatientCod"},
    {"v2300_CR208", "SpinalConditionCode"},
    {"v2300_CR210", "SpinalCondDesc"},
    {"v2300_CR212", "SpinalXRays"},
    {"v2300_DTP03_453", "SpinalAcuteDate"},
    {"v2300_DTP03_454", "SpinalInitTreatDate"},
    {"v2300_DTP03_455", "SpinalLastXRayDate"},
    {"v2300_DTP03_304", "SpinalLastSeenDate"},
    {"HomeBoundInd", "HomeBoundInd"},
    {"v2300_REF02_X4", "@@@"},
    {"v2320B_SBR01", "SecPayerIDResp"},
    {"v2320B_SBR09", "FilingIndicatorSec"},
    {"v2330B_REF01", "SecondaryPayerOtherIDQual"},
    {"v2330B_REF02", "SecondaryPayerOtherID"},
    {"v2300_REF02_9F", "ReferralNumber"},
    {"v2400_SV101_02", "ProcedureCode"},
    {"v2400_SV101_03", "ProcedureModifier1"},
    {"v2400_SV101_04", "ProcedureModifier2"},
    {"v2400_SV101_05", "ProcedureModifier3"},
    {"v2400_SV101_06", "ProcedureModifier4"},
    {"v2400_SV101_07", "@@@"},
    {"v2400_SV102", "Charges"},
    {"v2400_SV103", "Measure"},
    {"v2400_SV104", "DaysOrUnits"},
    {"v2400_SV105", "PlaceOfService"},
    {"v2400_SV106", "@@@"},
    {"v2400_SV107_01", "DiagnosisCodeID"},
    {"v2400_SV107_02", "DiagnosisCodeID2"},
    {"v2400_SV107_03", "DiagnosisCodeID3"},
    {"v2400_SV107_04", "DiagnosisCodeID4"},
    {"v2400_SV109", "Emergency"},
    {"v2400_SV111", "@@@"},
    {"v2400_SV112", "FamilyPlan"},
    {"v2400_SV115", "@@@"},
    {"v2400_DTP03_472", "ServiceDate"},
    {"v2400_REF02_6R", "LineID"},
    {"v2400_REF02_F4", "CLIANumber"},
    {"v2420C_NM101", "OtherFacilityType"},
    {"v2310C_NM103", "OtherFacilityName"},
    {"v2420C_N301", "OtherFacilityAddress"},
    {"v2420C_N302", "@@@"},
    {"v2420C_N401", "OtherFacilityCity"},
    {"v2420C_N402", "OtherFacilityState"},
    {"v2420C_N403", "OtherFacilityZipCode"},
    {"v2420B_REF01", "PurchServProvNumber"},
    {"v2400_PS101", "PurchServProvNumber"},
    {"v2400_PS102", "Charges"},
    {"OrderingProviderID", "OrderingProviderID"},
    {"v2400_NTE02", "ItemNotes"},
    {"AddDMERCInfo", "CMNType"},
    {"v2400_SV503", "CMNDaysMN"},
    {"v2400_SV504", "CMNRentAmt"},
    {"v2400_SV505", "CMNPurchAmt"},
    {"v2400_SV506", "CMNRentFrq"},
    {"v2400_CR301", "CMNType"},
    {"v2400_CR303", "CMNMonthsDME"},
    {"v2400_DTP03_607", "CMN_RevisionDate"},
    {"v2400_DTP03_463", "CMN_BeginDate"},
    {"v2400_DTP03_461", "CMN_RecertDate"},
    {"v2400_MEA102", "CMNTestCode"},
    {"v2400_MEA103", "CMNTestResult"},
    {"v2400_MEA202", "CMNTestCode2"},
    {"v2400_MEA203", "CMNTestResult2"},
    {"DMERCInfoID", "DMERCInfoID"},
    {"DMERCCategory", "DMERCCategory"},
    {"DMERCBloodTest", "DMERCBloodTest"},
    {"DMERCBloodTestDate", "DMERC_BloodTestDate"},
    {"DMERCBloodTestQty", "DMERCBloodTestQty"},
    {"DMERCOxyTestResult", "DMERCOxyTestResult"},
    {"v2400_CR501", "CMNType"},
    {"v2400_CR502", "CMNMonthsDME"},
    {"v2400_CR512", "DMERCOxyTestCond"},
    {"v2400_CN102", "COBOTAFAmt"},
    {"v2400_AMT02_AAE", "COBAlwdAmt"},
    {"v2430_SVD02", "COBPaidAmt"},
    {"v2430_DTP_573", "COBPaid_Date"},
}};

// The 005010X222A1 catalogue: the one above with these variables bound anew. Each is an
// element 5010 no longer has (the patient's member number, the similar-illness date,
// the purchased-service total, the ambulance transport code, the line's approved
// amount) or one that takes no 4010 value (the patient signature source, which 5010
// allows only as "P").
inline constexpr std::array<CatalogueEntry, 6> kCatalogue5010Changes{{
    {"v2010CA_NM109", "@@@"},
    {"v2300_CLM10", "@@@"},
    {"v2300_DTP03_438_1", "@@@"},
    {"v2300_AMT02_NE", "@@@"},
    {"v2300_CR103", "@@@"},
    {"v2400_AMT02_AAE", "@@@"},
}};

// A variable of the catalogue, found by its name when the program is compiled: a
// read then needs neither the name nor a hash, and a name the catalogue lacks does
// not compile.
class Variable {
 public:
  // Implicit, so a builder names its variable as text: FieldValue(context, "v2300_CLM01").
  consteval Variable(const char* name)  // NOLINT(google-explicit-constructor)
      : number_(NumberOf(name)), name_(name) {}

  int Number() const { return number_; }
  std::string_view Name() const { return name_; }

 private:
  static consteval int NumberOf(std::string_view name) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
      if (kCatalogue[i].variable == name) return static_cast<int>(i);
    throw "not a variable of the claim field catalogue";
  }

  int number_;
  std::string_view name_;
};

// GetFieldValue for a variable resolved when compiled: the current claim's value, or
// the current line's while one is built.
std::string FieldValue(const m837Data::InterchangeContext& Context, Variable Name);

}  // namespace halcyra::x12utils::mX12Utils
