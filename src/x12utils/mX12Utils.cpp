#include "x12utils/mX12Utils.h"

#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"

namespace halcyra::x12utils::mX12Utils {
namespace {

// Looked up by string_view, so a variable name needs no copy.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

}  // namespace

// Variables numbered in catalogue order, so a recordset's column indexes can be kept
// in a vector.
class FieldCatalogue {
 public:
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> number;
  std::vector<std::string> column;
};

namespace {

constexpr const char* kSource = "GetFieldValue";

std::mutex& SlotLock() {
  static std::mutex mutex;
  return mutex;
}

// Used only under SlotLock().
std::shared_ptr<const FieldCatalogue>& CatalogueSlot() {
  static std::shared_ptr<const FieldCatalogue> catalogue;
  return catalogue;
}

// Loops 2400, 2420B, 2420C and 2430 name columns of the line query; the others
// columns of the claim query.
std::vector<std::pair<std::string, std::string>> CatalogueContent() {
  return {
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
  };
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ReadVariable(const m837Data::InterchangeContext& context, std::string_view name) {
  const FieldCatalogue* catalogue = context.Catalogue.get();
  if (!catalogue)
    throw platform::AutomationError(platform::kObjectNotSet, kSource,
                                    "The claim field catalogue has not been loaded");
  const auto found = catalogue->number.find(name);
  // A name the catalogue lacks has no column, and fails like a missing column.
  const int number = found == catalogue->number.end() ? -1 : found->second;
  static const std::string kNone;
  const std::string& column =
      number < 0 ? kNone : catalogue->column[static_cast<std::size_t>(number)];
  if (column == kNoColumn) return {};

  const bool line = context.CurrentLineNo > 0;
  const platform::database::Recordset* recordset =
      line ? &context.LineRecordset : context.ClaimRecordset;
  if (!recordset || !recordset->IsOpen())
    platform::RaisePlatformError(platform::kObjectNotSet, kSource);
  const std::vector<int>& bound = line ? context.LineColumns : context.ClaimColumns;
  if (number >= 0 && !bound.empty()) {
    const int index = bound[static_cast<std::size_t>(number)];
    if (index >= 0) return recordset->Field(index);
  }
  return recordset->Field(column);
}

}  // namespace

void LoadFieldCatalogue() {
  auto catalogue = std::make_shared<FieldCatalogue>();
  for (auto& [variable, column] : CatalogueContent()) {
    catalogue->number.emplace(std::move(variable), static_cast<int>(catalogue->column.size()));
    catalogue->column.push_back(std::move(column));
  }
  std::lock_guard lock(SlotLock());
  CatalogueSlot() = std::move(catalogue);
}

std::shared_ptr<const FieldCatalogue> LoadedFieldCatalogue() {
  std::lock_guard lock(SlotLock());
  return CatalogueSlot();
}

std::size_t FieldCatalogueSize() {
  const auto catalogue = LoadedFieldCatalogue();
  return catalogue ? catalogue->number.size() : 0;
}

std::vector<int> BindFieldCatalogue(const m837Data::InterchangeContext& Context,
                                    const platform::database::Recordset& recordset) {
  const FieldCatalogue* catalogue = Context.Catalogue.get();
  if (!catalogue) return {};
  std::unordered_map<std::string, int> columns;
  for (int i = 0; i < recordset.FieldCount(); ++i) columns[Lower(recordset.FieldName(i))] = i;
  std::vector<int> indexes;
  indexes.reserve(catalogue->column.size());
  for (const std::string& column : catalogue->column) {
    const auto found = columns.find(Lower(column));
    indexes.push_back(found == columns.end() ? -1 : found->second);
  }
  return indexes;
}

std::string GetFieldValue(const m837Data::InterchangeContext& Context,
                          std::string_view VariableName) {
  std::string_view name = VariableName;
  const long line = Context.CurrentLineNo;
  if (line > 0) {
    // The line builders add "_" and the line number; as many characters go.
    std::size_t suffix = 2;
    for (long rest = line; rest >= 10; rest /= 10) ++suffix;
    name = name.substr(0, name.size() > suffix ? name.size() - suffix : 0);
  }
  try {
    return ReadVariable(Context, name);
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(error.number(), error.source(),
                                    error.description() + ". Variable Name: " + std::string(name));
  }
}

}  // namespace halcyra::x12utils::mX12Utils
