#pragma once

#include <string>

// The builder's statements, as the claim batch generator runs them.
namespace claim_queries {

inline std::string ClaimQuery(int batch_id) {
  return "SELECT C.*, P.Weight As PatientWeight, P.PregnancyInd As PatientPregnancyInd, "
         "I.EntityType As InsuredType, I.LastName As InsuredLastName, I.FirstName As "
         "InsuredFirstName, I.MiddleName As InsuredMiddleName, PM.MemberNo As PatientMemberNo, "
         "IM.MemberNo As InsuredID, I.AddressLine1 As InsuredAddress1, I.AddressLine2 As "
         "InsuredAddress2, I.City As InsuredCity, I.State As InsuredState, I.ZipCode As "
         "InsuredZipCode, Format(I.BirthDate, 'YYYYMMDD') As InsuredBirthDate, I.Sex As "
         "InsuredSex, 'SY' As InsuredSSNCode, I.SSN As InsuredSSN, IM.GroupNo As "
         "InsuredGroupNumber, IM.GroupName As InsuredGroupName, IM.InsuranceTypeCode AS "
         "InsuredInsuranceTypeCode, P.LastName As PatientLastName, P.FirstName As "
         "PatientFirstName, P.MiddleName As PatientMiddleName, P.AddressLine1 As PatientAddress1, "
         "P.AddressLine2 As PatientAddress2, P.City As PatientCity, P.State As PatientState, "
         "P.ZipCode As PatientZipCode, Format(P.BirthDate, 'YYYYMMDD') As PatientBirthDate, P.Sex "
         "As PatientSex, 'SY' As PatientSSNCode, P.SSN As PatientSSN, 'Y' As Signature, "
         "D.MedicareAssignment, 'B' As PatientSignSource, P.InfoReleaseCode, D.EntityTypeID As "
         "RenProvEntityType, D.LastName As RenProvLastName, D.FirstName As RenProvFirstName, "
         "D.MiddleName As RenProvMiddleName, D.NameSuffix As RenProvNameSuffix, D.EtinType As "
         "RenProvIDCode, D.ETIN As RenProvID, D.TaxonomyCode As RenProvTaxonomyCode, D.UseNPI As "
         "RenProvUseNPI, D.NPINumber As RenProvNPINumber, (SELECT SUM(I.Charges) FROM "
         "ClaimsDetails I, OutsideFacilities F WHERE I.ClaimID = C.ClaimID AND "
         "F.OutsideFacilityID = I.OutsideFacilityID AND Len(F.PurchServProvNumber) > 0) As "
         "PurchasedTotal, (C.PayerID = C.RendProvPayerInfo) AS SameBillRendPI, "
         "(C.BillingProviderID = C.RenderingProviderID) AS SameBillRendID FROM Claims C, Members "
         "I, Members P, MasterProviders D, MemberNoXPayers PM, MemberNoXPayers IM, PayerInfo PI "
         "WHERE C.Status = 'S' AND C.BatchID = " +
         std::to_string(batch_id) +
         " AND C.InsuredID = I.MemberID AND C.PatientID = P.MemberID AND D.ProviderID = "
         "C.RenderingProviderID AND PI.PayerID = PM.PayerID AND P.MemberID = PM.MemberID AND "
         "PI.PayerID = IM.PayerID AND I.MemberID = IM.MemberID AND PI.PayerInfoID = C.PayerID AND "
         "PI.PayerID > 0 AND C.BatchID <> 0";
}

inline std::string ConsistencyCount(int batch_id) {
  return "SELECT COUNT(*) FROM Claims WHERE Status = 'S' AND BatchID = " + std::to_string(batch_id);
}

inline std::string LineQuery(int claim_id) {
  return "SELECT D.*, CStr(Format(D.ServiceDateFrom, 'YYYYMMDD') + '-' + "
         "Format(D.ServiceDateTo, 'YYYYMMDD')) As ServiceDate, F.CLIANumber, F.FacilityType As "
         "OtherFacilityType, F.FacilityName As OtherFacilityName, F.Address As "
         "OtherFacilityAddress, F.City As OtherFacilityCity, F.State As OtherFacilityState, "
         "F.ZipCode As OtherFacilityZipCode, F.PurchServProvNumber, Format(D.CMNBeginDate, "
         "'YYYYMMDD') As CMN_BeginDate, Format(D.CMNRevisionDate, 'YYYYMMDD') As "
         "CMN_RevisionDate, Format(D.CMNRecertDate, 'YYYYMMDD') As CMN_RecertDate, "
         "Format(D.DMERCBloodTestDate, 'YYYYMMDD') As DMERC_BloodTestDate, Format(D.COBPaidDate, "
         "'YYYYMMDD') As COBPaid_Date FROM ClaimsDetails D LEFT  JOIN OutsideFacilities F ON "
         "D.OutsideFacilityID = F.OutsideFacilityID WHERE D.ClaimID = " +
         std::to_string(claim_id) + " ORDER BY D.LineID ASC";
}

inline std::string ReferringProviderQuery(int claim_id) {
  return "SELECT R.EntityTypeID As RefProvEntityType, R.LastName As RefProvLastName, "
         "R.FirstName As RefProvFirstName, R.MiddleName As RefProvMiddleName, R.NameSuffix As "
         "RefProvNameSuffix, R.EtinType As RefProvIDCode, R.ETIN As RefProvID, R.TaxonomyCode As "
         "RefProvTaxonomyCode, R.UseNPI, R.NPINumber FROM MasterProviders R RIGHT JOIN Claims C "
         "ON R.ProviderID = C.ReferringProviderID WHERE C.ClaimID = " +
         std::to_string(claim_id);
}

inline std::string OtherPayerQuery(int claim_id) {
  return "SELECT M.RelCond, X.GroupNo, X.GroupName, X.InsuranceTypeCode, Format(M.BirthDate, "
         "'YYYYMMDD') As BirthDate, M.Sex, M.EntityType, M.LastName, M.FirstName, M.MiddleName, "
         "X.MemberNo, E.LastName as PayerLastName, E.ETIN as PayerETIN FROM Members M, "
         "MemberNoXPayers X, Claims C, PayerInfo P, Entities E WHERE M.MemberID = X.MemberID AND "
         "M.MemberID = C.SecondaryInsuredID AND X.PayerID = P.PayerID And P.PayerInfoID = "
         "C.SecondaryPayerID AND E.EntityID = P.PayerID AND C.ClaimID = " +
         std::to_string(claim_id);
}

inline std::string AdjudicationDateQuery(int claim_id) {
  return "SELECT CStr(Format(MIN(COBPaidDate), 'YYYYMMDD')) AS AdjudicationDate FROM "
         "ClaimsDetails WHERE ClaimID = " +
         std::to_string(claim_id);
}

inline std::string CertificateQuery(const std::string& dmerc_info_id) {
  return "SELECT D.Code as FormCode, F.Code as FieldCode, F.Type as FieldType, V.FieldValue "
         "FROM DMERCForms D, DMERCFormsFields F, DMERCFormsValues V WHERE D.FormID = F.FormID AND "
         "F.FormID = V.FormID AND F.FieldID = V.FieldID AND Len(V.FieldValue) > 0 AND "
         "V.DMERCInfoID = " +
         dmerc_info_id + " ORDER BY V.FieldID ASC";
}

}  // namespace claim_queries
