#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/database/Connection.h"

namespace halcyra::x12utils::m837Data {

// The builder's SQL, one text per statement, for the builder and for the tests that
// check the claims databases against it. Every value goes in as a "?" parameter.

// The claim rows of a batch (BatchID as its one parameter), in no stated order.
inline constexpr std::string_view kClaimRows =
    "SELECT C.*, P.Weight As PatientWeight, P.PregnancyInd As PatientPregnancyInd, "
    "I.EntityType As InsuredType, I.LastName As InsuredLastName, I.FirstName As "
    "InsuredFirstName, I.MiddleName As InsuredMiddleName, PM.MemberNo As PatientMemberNo, "
    "IM.MemberNo As InsuredID, I.AddressLine1 As InsuredAddress1, I.AddressLine2 As "
    "InsuredAddress2, I.City As InsuredCity, I.State As InsuredState, I.ZipCode As "
    "InsuredZipCode, Format(I.BirthDate, 'YYYYMMDD') As InsuredBirthDate, I.Sex As "
    "InsuredSex, 'SY' As InsuredSSNCode, I.SSN As InsuredSSN, IM.GroupNo As "
    "InsuredGroupNumber, IM.GroupName As InsuredGroupName, IM.InsuranceTypeCode AS "
    "InsuredInsuranceTypeCode, P.LastName As PatientLastName, P.FirstName As "
    "PatientFirstName, P.MiddleName As PatientMiddleName, P.AddressLine1 As "
    "PatientAddress1, P.AddressLine2 As PatientAddress2, P.City As PatientCity, P.State As "
    "PatientState, P.ZipCode As PatientZipCode, Format(P.BirthDate, 'YYYYMMDD') As "
    "PatientBirthDate, P.Sex As PatientSex, 'SY' As PatientSSNCode, P.SSN As PatientSSN, "
    "'Y' As Signature, D.MedicareAssignment, 'B' As PatientSignSource, P.InfoReleaseCode, "
    "D.EntityTypeID As RenProvEntityType, D.LastName As RenProvLastName, D.FirstName As "
    "RenProvFirstName, D.MiddleName As RenProvMiddleName, D.NameSuffix As "
    "RenProvNameSuffix, D.EtinType As RenProvIDCode, D.ETIN As RenProvID, D.TaxonomyCode "
    "As RenProvTaxonomyCode, D.UseNPI As RenProvUseNPI, D.NPINumber As RenProvNPINumber, "
    "(SELECT SUM(I.Charges) FROM ClaimsDetails I, OutsideFacilities F WHERE I.ClaimID = "
    "C.ClaimID AND F.OutsideFacilityID = I.OutsideFacilityID AND "
    "Len(F.PurchServProvNumber) > 0) As PurchasedTotal, (C.PayerID = C.RendProvPayerInfo) "
    "AS SameBillRendPI, (C.BillingProviderID = C.RenderingProviderID) AS SameBillRendID "
    "FROM Claims C, Members I, Members P, MasterProviders D, MemberNoXPayers PM, "
    "MemberNoXPayers IM, PayerInfo PI WHERE C.Status = 'S' AND C.BatchID = ? AND "
    "C.InsuredID = I.MemberID AND C.PatientID = P.MemberID AND D.ProviderID = "
    "C.RenderingProviderID AND PI.PayerID = PM.PayerID AND P.MemberID = PM.MemberID AND "
    "PI.PayerID = IM.PayerID AND I.MemberID = IM.MemberID AND PI.PayerInfoID = C.PayerID "
    "AND PI.PayerID > 0 AND C.BatchID <> 0";

// The claim query of a batch (BatchID), in ClaimID order: the order the index gives
// them in anyway, stated, so that every reader of a snapshot sees the same order.
inline const std::string kClaimQuery = std::string(kClaimRows) + " ORDER BY C.ClaimID";

// The number of claims of a batch that are ready to be generated (BatchID).
inline constexpr std::string_view kClaimCountQuery =
    "SELECT COUNT(*) FROM Claims WHERE Status = 'S' AND BatchID = ?";

// By ETIN.
inline constexpr std::string_view kSubmitterQuery =
    "SELECT EntityID, EntityTypeID, ETIN, Identifier, IdentifierType, LastName, "
    "FirstName, MiddleName, NamePrefix, NameSuffix, AddressLine1, AddressLine2, City, "
    "State, Zip, Country FROM Entities WHERE ETIN = ?";

// By PayerInfoID.
inline constexpr std::string_view kBillingProviderQuery =
    "SELECT P.Identifier, P.Qualifier, ETIN, EntityTypeID, LastName, FirstName, "
    "MiddleName, NamePrefix, NameSuffix, TaxonomyCode, AddressLine1, AddressLine2, City, "
    "State, ZipCode, Country, EtinType, CLIANumber, UseNPI, NPINumber, "
    "M.MammographyCert, M.PayToAddressLine1, M.PayToAddressLine2, M.PayToCity, "
    "M.PayToState, M.PayToZipCode FROM MasterProviders M, PayerInfo P WHERE M.ProviderID = "
    "P.ProviderID AND P.PayerInfoID = ?";

// By Username.
inline constexpr std::string_view kContactQuery =
    "SELECT [Name], Phone, [Email] FROM Users WHERE Username = ?";

// By ETIN.
inline constexpr std::string_view kReceiverNameQuery =
    "SELECT LastName FROM Entities WHERE ETIN = ?";

// By PayerInfoID.
inline constexpr std::string_view kPayerQuery =
    "SELECT E.LastName, E.ETIN FROM Entities E, PayerInfo P WHERE E.EntityID = "
    "P.PayerID AND P.PayerInfoID = ?";

// By ClaimID.
inline constexpr std::string_view kObligatedToAcceptSumQuery =
    "SELECT SUM(COBOTAFAmt) FROM ClaimsDetails WHERE ClaimID = ?";

// By the claim's ReferringProviderID: a claim without that provider finds no
// row, as the claim's join to MasterProviders would give it one of NULLs.
inline constexpr std::string_view kReferringProviderQuery =
    "SELECT R.EntityTypeID As RefProvEntityType, R.LastName As RefProvLastName, "
    "R.FirstName As RefProvFirstName, R.MiddleName As RefProvMiddleName, R.NameSuffix As "
    "RefProvNameSuffix, R.EtinType As RefProvIDCode, R.ETIN As RefProvID, "
    "R.TaxonomyCode As RefProvTaxonomyCode, R.UseNPI, R.NPINumber FROM MasterProviders R "
    "WHERE R.ProviderID = ?";

// By ClaimID.
inline constexpr std::string_view kRenderingPayerInfoOfPayerQuery =
    "SELECT P.Identifier, P.Qualifier FROM PayerInfo P, PayerInfo X, Claims C WHERE "
    "P.ProviderID = C.RenderingProviderID AND X.PayerID = P.PayerID AND C.PayerID = "
    "X.PayerInfoID AND C.ClaimID = ?";

// By PayerInfoID.
inline constexpr std::string_view kRenderingPayerInfoQuery =
    "SELECT P.Identifier, P.Qualifier FROM PayerInfo P WHERE P.PayerInfoID = ?";

// By OutsideFacilityID.
inline constexpr std::string_view kServiceFacilityQuery =
    "SELECT FacilityType, FacilityName, PrimaryID, Address, City, State, ZipCode, "
    "SecondaryID, SecondaryIDQual, PrimaryIDQual FROM OutsideFacilities WHERE "
    "OutsideFacilityID = ?";

// By ClaimID.
inline constexpr std::string_view kOtherSubscriberQuery =
    "SELECT M.RelCond, X.GroupNo, X.GroupName, X.InsuranceTypeCode, Format(M.BirthDate, "
    "'YYYYMMDD') As BirthDate, M.Sex, M.EntityType, M.LastName, M.FirstName, "
    "M.MiddleName, X.MemberNo, E.LastName as PayerLastName, E.ETIN as PayerETIN FROM "
    "Members M, MemberNoXPayers X, Claims C, PayerInfo P, Entities E WHERE M.MemberID = "
    "X.MemberID AND M.MemberID = C.SecondaryInsuredID AND X.PayerID = P.PayerID And "
    "P.PayerInfoID = C.SecondaryPayerID AND E.EntityID = P.PayerID AND C.ClaimID = ?";

// By ClaimID: the latest date any of the claim's services starts or ends on.
inline constexpr std::string_view kLatestServiceDateQuery =
    "SELECT Format(MAX(ServiceDateFrom), 'YYYYMMDD') AS LatestFrom, "
    "Format(MAX(ServiceDateTo), 'YYYYMMDD') AS LatestTo FROM ClaimsDetails WHERE ClaimID = ?";

// By ClaimID.
inline constexpr std::string_view kOtherPayerPaidSumQuery =
    "SELECT SUM(COBPaidAmt) FROM ClaimsDetails WHERE ClaimID = ?";

// By ClaimID.
inline constexpr std::string_view kOtherPayerAllowedSumQuery =
    "SELECT SUM(COBAlwdAmt) FROM ClaimsDetails WHERE ClaimID = ?";

// By ClaimID.
inline constexpr std::string_view kAdjudicationDateQuery =
    "SELECT CStr(Format(MIN(COBPaidDate), 'YYYYMMDD')) AS AdjudicationDate FROM "
    "ClaimsDetails WHERE ClaimID = ?";

// By ClaimID.
inline constexpr std::string_view kLinesQuery =
    "SELECT D.*, CStr(Format(D.ServiceDateFrom, 'YYYYMMDD') + '-' + "
    "Format(D.ServiceDateTo, 'YYYYMMDD')) As ServiceDate, F.CLIANumber, F.FacilityType "
    "As OtherFacilityType, F.FacilityName As OtherFacilityName, F.Address As "
    "OtherFacilityAddress, F.City As OtherFacilityCity, F.State As OtherFacilityState, "
    "F.ZipCode As OtherFacilityZipCode, F.PurchServProvNumber, Format(D.CMNBeginDate, "
    "'YYYYMMDD') As CMN_BeginDate, Format(D.CMNRevisionDate, 'YYYYMMDD') As "
    "CMN_RevisionDate, Format(D.CMNRecertDate, 'YYYYMMDD') As CMN_RecertDate, "
    "Format(D.DMERCBloodTestDate, 'YYYYMMDD') As DMERC_BloodTestDate, "
    "Format(D.COBPaidDate, 'YYYYMMDD') As COBPaid_Date FROM ClaimsDetails D LEFT  JOIN "
    "OutsideFacilities F ON D.OutsideFacilityID = F.OutsideFacilityID WHERE D.ClaimID = "
    "? ORDER BY D.LineID ASC";

// By ClaimID, LineID.
inline constexpr std::string_view kLineAdjustmentsQuery =
    "SELECT * FROM ClaimsDetailsCAS WHERE ClaimID = ? AND LineID = ? ORDER BY "
    "GroupCode, CodeValue ASC";

// By ProviderID.
inline constexpr std::string_view kOrderingProviderQuery =
    "SELECT R.EntityTypeID As OrdProvEntityType, R.LastName As OrdProvLastName, "
    "R.FirstName As OrdProvFirstName, R.MiddleName As OrdProvMiddleName, R.EtinType As "
    "OrdProvIDCode, R.ETIN As OrdProvID, R.AddressLine1 As OrdProvAddress1, "
    "R.AddressLine2 As OrdProvAddress2, R.City As OrdProvCity, R.State As OrdProvState, "
    "R.ZipCode As OrdProvZipCode, R.Phone As OrdProvPhone, R.UseNPI, R.NPINumber FROM "
    "MasterProviders R WHERE R.ProviderID = ?";

// By DMERCInfoID.
inline constexpr std::string_view kCertificateFormQuery =
    "SELECT D.Code as FormCode, F.Code as FieldCode, F.Type as FieldType, V.FieldValue "
    "FROM DMERCForms D, DMERCFormsFields F, DMERCFormsValues V WHERE D.FormID = "
    "F.FormID AND F.FormID = V.FormID AND F.FieldID = V.FieldID AND Len(V.FieldValue) > "
    "0 AND V.DMERCInfoID = ? ORDER BY V.FieldID ASC";

// The per-claim and per-line queries of an interchange, prepared once on the
// builder's connection and re-bound for every claim and line. Every key and text
// taken from the database goes in as a parameter.
class InterchangeStatements {
 public:
  explicit InterchangeStatements(platform::database::Connection& connection);

  // The rows of a single-row lookup by one key, run once per key and kept for the
  // interchange: every query reads the same snapshot, so the same key gives the same
  // rows. The recordset stays on its first row; callers only read it. An `as_key`
  // value is bound through KeyParameter, any other as text.
  const platform::database::Recordset& Lookup(platform::database::Statement& statement,
                                              const std::string& value, bool as_key);

  // Header and billing provider level.
  platform::database::Statement Submitter;        // ETIN
  platform::database::Statement BillingProvider;  // PayerInfoID
  platform::database::Statement Contact;          // Username
  platform::database::Statement ReceiverName;     // ETIN
  platform::database::Statement Payer;            // PayerInfoID
  // Claim information.
  platform::database::Statement ObligatedToAcceptSum;  // ClaimID
  platform::database::Statement LatestServiceDate;     // ClaimID
  // Claim providers and other payer.
  platform::database::Statement ReferringProvider;          // ProviderID
  platform::database::Statement RenderingPayerInfoOfPayer;  // ClaimID
  platform::database::Statement RenderingPayerInfo;         // PayerInfoID
  platform::database::Statement ServiceFacility;            // OutsideFacilityID
  platform::database::Statement OtherSubscriber;            // ClaimID
  platform::database::Statement OtherPayerPaidSum;          // ClaimID
  platform::database::Statement OtherPayerAllowedSum;       // ClaimID
  platform::database::Statement AdjudicationDate;           // ClaimID
  // Service lines.
  platform::database::Statement Lines;             // ClaimID
  platform::database::Statement LineAdjustments;   // ClaimID, LineID
  platform::database::Statement OrderingProvider;  // ProviderID
  platform::database::Statement CertificateForm;   // DMERCInfoID

 private:
  std::map<std::pair<const platform::database::Statement*, std::string>,
           platform::database::Recordset>
      lookups_;
};

// A key read as text, bound as a whole number when it is one (so it compares with
// the integer key columns) and as text otherwise.
platform::database::Value KeyParameter(const std::string& text);

}  // namespace halcyra::x12utils::m837Data
