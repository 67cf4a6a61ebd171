#include "x12utils/InterchangeStatements.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "x12utils/X12Conversions.h"

namespace halcyra::x12utils::m837Data {

const std::string_view kClaimQuery =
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

const std::string_view kClaimCountQuery =
    "SELECT COUNT(*) FROM Claims WHERE Status = 'S' AND BatchID = ?";

InterchangeStatements::InterchangeStatements(platform::database::Connection& connection)
    : Submitter(connection.Prepare(
          "SELECT EntityID, EntityTypeID, ETIN, Identifier, IdentifierType, LastName, "
          "FirstName, MiddleName, NamePrefix, NameSuffix, AddressLine1, AddressLine2, City, "
          "State, Zip, Country FROM Entities WHERE ETIN = ?")),
      BillingProvider(connection.Prepare(
          "SELECT P.Identifier, P.Qualifier, ETIN, EntityTypeID, LastName, FirstName, "
          "MiddleName, NamePrefix, NameSuffix, TaxonomyCode, AddressLine1, AddressLine2, City, "
          "State, ZipCode, Country, EtinType, CLIANumber, UseNPI, NPINumber, "
          "M.MammographyCert FROM MasterProviders M, PayerInfo P WHERE M.ProviderID = "
          "P.ProviderID AND P.PayerInfoID = ?")),
      Contact(connection.Prepare("SELECT [Name], Phone, [Email] FROM Users WHERE Username = ?")),
      ReceiverName(connection.Prepare("SELECT LastName FROM Entities WHERE ETIN = ?")),
      Payer(connection.Prepare(
          "SELECT E.LastName, E.ETIN FROM Entities E, PayerInfo P WHERE E.EntityID = "
          "P.PayerID AND P.PayerInfoID = ?")),
      ObligatedToAcceptSum(
          connection.Prepare("SELECT SUM(COBOTAFAmt) FROM ClaimsDetails WHERE ClaimID = ?")),
      // By the claim's ReferringProviderID: a claim without that provider finds no
      // row, as the claim's join to MasterProviders would give it one of NULLs.
      ReferringProvider(connection.Prepare(
          "SELECT R.EntityTypeID As RefProvEntityType, R.LastName As RefProvLastName, "
          "R.FirstName As RefProvFirstName, R.MiddleName As RefProvMiddleName, R.NameSuffix As "
          "RefProvNameSuffix, R.EtinType As RefProvIDCode, R.ETIN As RefProvID, "
          "R.TaxonomyCode As RefProvTaxonomyCode, R.UseNPI, R.NPINumber FROM MasterProviders R "
          "WHERE R.ProviderID = ?")),
      RenderingPayerInfoOfPayer(connection.Prepare(
          "SELECT P.Identifier, P.Qualifier FROM PayerInfo P, PayerInfo X, Claims C WHERE "
          "P.ProviderID = C.RenderingProviderID AND X.PayerID = P.PayerID AND C.PayerID = "
          "X.PayerInfoID AND C.ClaimID = ?")),
      RenderingPayerInfo(connection.Prepare(
          "SELECT P.Identifier, P.Qualifier FROM PayerInfo P WHERE P.PayerInfoID = ?")),
      ServiceFacility(connection.Prepare(
          "SELECT FacilityType, FacilityName, PrimaryID, Address, City, State, ZipCode, "
          "SecondaryID, SecondaryIDQual, PrimaryIDQual FROM OutsideFacilities WHERE "
          "OutsideFacilityID = ?")),
      OtherSubscriber(connection.Prepare(
          "SELECT M.RelCond, X.GroupNo, X.GroupName, X.InsuranceTypeCode, Format(M.BirthDate, "
          "'YYYYMMDD') As BirthDate, M.Sex, M.EntityType, M.LastName, M.FirstName, "
          "M.MiddleName, X.MemberNo, E.LastName as PayerLastName, E.ETIN as PayerETIN FROM "
          "Members M, MemberNoXPayers X, Claims C, PayerInfo P, Entities E WHERE M.MemberID = "
          "X.MemberID AND M.MemberID = C.SecondaryInsuredID AND X.PayerID = P.PayerID And "
          "P.PayerInfoID = C.SecondaryPayerID AND E.EntityID = P.PayerID AND C.ClaimID = ?")),
      OtherPayerPaidSum(
          connection.Prepare("SELECT SUM(COBPaidAmt) FROM ClaimsDetails WHERE ClaimID = ?")),
      OtherPayerAllowedSum(
          connection.Prepare("SELECT SUM(COBAlwdAmt) FROM ClaimsDetails WHERE ClaimID = ?")),
      AdjudicationDate(connection.Prepare(
          "SELECT CStr(Format(MIN(COBPaidDate), 'YYYYMMDD')) AS AdjudicationDate FROM "
          "ClaimsDetails WHERE ClaimID = ?")),
      Lines(connection.Prepare(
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
          "? ORDER BY D.LineID ASC")),
      LineAdjustments(connection.Prepare(
          "SELECT * FROM ClaimsDetailsCAS WHERE ClaimID = ? AND LineID = ? ORDER BY "
          "GroupCode, CodeValue ASC")),
      OrderingProvider(connection.Prepare(
          "SELECT R.EntityTypeID As OrdProvEntityType, R.LastName As OrdProvLastName, "
          "R.FirstName As OrdProvFirstName, R.MiddleName As OrdProvMiddleName, R.EtinType As "
          "OrdProvIDCode, R.ETIN As OrdProvID, R.AddressLine1 As OrdProvAddress1, "
          "R.AddressLine2 As OrdProvAddress2, R.City As OrdProvCity, R.State As OrdProvState, "
          "R.ZipCode As OrdProvZipCode, R.Phone As OrdProvPhone, R.UseNPI, R.NPINumber FROM "
          "MasterProviders R WHERE R.ProviderID = ?")),
      CertificateForm(connection.Prepare(
          "SELECT D.Code as FormCode, F.Code as FieldCode, F.Type as FieldType, V.FieldValue "
          "FROM DMERCForms D, DMERCFormsFields F, DMERCFormsValues V WHERE D.FormID = "
          "F.FormID AND F.FormID = V.FormID AND F.FieldID = V.FieldID AND Len(V.FieldValue) > "
          "0 AND V.DMERCInfoID = ? ORDER BY V.FieldID ASC")) {}

const platform::database::Recordset& InterchangeStatements::Lookup(
    platform::database::Statement& statement, const std::string& value, bool as_key) {
  auto [found, inserted] = lookups_.try_emplace({&statement, value});
  if (inserted)
    found->second =
        statement.Open({as_key ? KeyParameter(value) : platform::database::Value(value)});
  return found->second;
}

platform::database::Value KeyParameter(const std::string& text) {
  const std::string trimmed = Trim(text);
  std::int64_t number = 0;
  const auto [end, error] =
      std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size())
    return platform::database::Value(number);
  return platform::database::Value(text);
}

}  // namespace halcyra::x12utils::m837Data
