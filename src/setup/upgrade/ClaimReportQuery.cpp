#include "setup/upgrade/ClaimReportQuery.h"

#include <string>

#include "platform/database/Transaction.h"

namespace halcyra::setup::upgrade {
namespace {

// Names read "Last, First[, Middle]" for members and "First [Middle] Last" for
// providers; empty parts leave no stray separators. Check boxes hold "X" or "".
// Every claim appears, whatever it lacks: only the lines are an inner join.
constexpr std::string_view kQuery = R"sql(CREATE VIEW ViewClaimReportsNPI AS SELECT
  IIf(C.FilingIndicator IN ('MA', 'MB'), 'X', '') AS InsurerTypeMB,
  IIf(C.FilingIndicator = 'MC', 'X', '') AS InsurerTypeMC,
  IIf(C.FilingIndicator = 'CH', 'X', '') AS InsurerTypeCH,
  IIf(C.FilingIndicator IN ('MA', 'MB', 'MC', 'CH'), '', 'X') AS InsurerTypeOther,
  IIf(C.InsuredPatientRelation = '18', INo.MemberNo, PNo.MemberNo) AS InsuredID,
  Nz(P.LastName, '') || ', ' || Nz(P.FirstName, '') || IIf(Nz(P.MiddleName, '') <> '', ', ' || P.MiddleName, '') AS PatientName,
  Format(P.BirthDate, 'dd') AS PatientBirthDay,
  Format(P.BirthDate, 'mm') AS PatientBirthMonth,
  Format(P.BirthDate, 'yyyy') AS PatientBirthYear,
  IIf(P.Sex = 'M', 'X', '') AS PatientSexM,
  IIf(P.Sex = 'F', 'X', '') AS PatientSexF,
  Nz(I.LastName, '') || ', ' || Nz(I.FirstName, '') || IIf(Nz(I.MiddleName, '') <> '', ', ' || I.MiddleName, '') AS InsuredName,
  Trim(Nz(P.AddressLine1, '') || ' ' || Nz(P.AddressLine2, '')) AS PatientAddress,
  P.City AS PatientCity,
  P.ZipCode AS PatientZipCode,
  P.State AS PatientState,
  Trim(Nz(I.AddressLine1, '') || ' ' || Nz(I.AddressLine2, '')) AS InsuredAddress,
  I.City AS InsuredCity,
  I.ZipCode AS InsuredZipCode,
  I.State AS InsuredState,
  IIf(C.InsuredPatientRelation = '18', 'X', '') AS InsuredPatientRelation18,
  IIf(C.InsuredPatientRelation = '01', 'X', '') AS InsuredPatientRelation01,
  IIf(C.InsuredPatientRelation = '19', 'X', '') AS InsuredPatientRelation19,
  IIf(C.InsuredPatientRelation IN ('18', '01', '19'), '', 'X') AS InsuredPatientRelationOther,
  IIf(C.CondRelAutoAccident <> 0, 'X', '') AS CondRelAutoAccident,
  IIf(C.CondRelEmployment <> 0, 'X', '') AS CondRelEmployment,
  IIf(C.CondRelOtherAccident <> 0 OR C.CondRelAnotherParty <> 0, 'X', '') AS CondRelOtherAccident,
  C.CondRelAutoAccidentState AS CondRelAutoAccidentState,
  INo.GroupNo AS InsuredGroupNumber,
  Format(I.BirthDate, 'dd') AS InsuredBirthDay,
  Format(I.BirthDate, 'mm') AS InsuredBirthMonth,
  Format(I.BirthDate, 'yyyy') AS InsuredBirthYear,
  PI.PlanID AS PlanID,
  (SELECT MIN(F.ServiceDateFrom) FROM ClaimsDetails AS F WHERE F.ClaimID = C.ClaimID) AS ClaimDate,
  Format(C.DateOfCurrent, 'dd') AS DateOfCurrentDay,
  Format(C.DateOfCurrent, 'mm') AS DateOfCurrentMonth,
  Format(C.DateOfCurrent, 'yyyy') AS DateOfCurrentYear,
  Format(C.SimiliarIllnessDate, 'dd') AS SimiliarIllnessDateDay,
  Format(C.SimiliarIllnessDate, 'mm') AS SimiliarIllnessDateMonth,
  Format(C.SimiliarIllnessDate, 'yyyy') AS SimiliarIllnessDateYear,
  Format(C.UnableToWorkStartDate, 'dd') AS UnableToWorkStartDateDay,
  Format(C.UnableToWorkStartDate, 'mm') AS UnableToWorkStartDateMonth,
  Format(C.UnableToWorkStartDate, 'yyyy') AS UnableToWorkStartDateYear,
  Format(C.UnableToWorkEndDate, 'dd') AS UnableToWorkEndDateDay,
  Format(C.UnableToWorkEndDate, 'mm') AS UnableToWorkEndDateMonth,
  Format(C.UnableToWorkEndDate, 'yyyy') AS UnableToWorkEndDateYear,
  IIf(C.ReferringProviderID > 0, RF.ETIN, OP.ETIN) AS RefProviderETIN,
  IIf(C.ReferringProviderID > 0,
      Trim(Nz(RF.FirstName, '') || IIf(Nz(RF.MiddleName, '') <> '', ' ' || RF.MiddleName, '') || ' ' || Nz(RF.LastName, '')),
      Trim(Nz(OP.FirstName, '') || IIf(Nz(OP.MiddleName, '') <> '', ' ' || OP.MiddleName, '') || ' ' || Nz(OP.LastName, ''))) AS RefProviderName,
  Format(C.HospitalizationStartDate, 'dd') AS HospitalizationStartDateDay,
  Format(C.HospitalizationStartDate, 'mm') AS HospitalizationStartDateMonth,
  Format(C.HospitalizationStartDate, 'yyyy') AS HospitalizationStartDateYear,
  Format(C.HospitalizationEndDate, 'dd') AS HospitalizationEndDateDay,
  Format(C.HospitalizationEndDate, 'mm') AS HospitalizationEndDateMonth,
  Format(C.HospitalizationEndDate, 'yyyy') AS HospitalizationEndDateYear,
  IIf(Nz((SELECT SUM(O.Charges) FROM ClaimsDetails AS O WHERE O.ClaimID = C.ClaimID AND O.OutsideFacilityID > 0), 0) > 0, 'X', '') AS OutSideLabYes,
  IIf(Nz((SELECT SUM(O.Charges) FROM ClaimsDetails AS O WHERE O.ClaimID = C.ClaimID AND O.OutsideFacilityID > 0), 0) > 0, '', 'X') AS OutSideLabNo,
  Nz((SELECT SUM(O.Charges) FROM ClaimsDetails AS O WHERE O.ClaimID = C.ClaimID AND O.OutsideFacilityID > 0), 0) AS OutSideLabCharges,
  C.DiagCode1 AS DiagCode1,
  C.DiagCode2 AS DiagCode2,
  C.DiagCode3 AS DiagCode3,
  C.DiagCode4 AS DiagCode4,
  IIf(Nz(C.DiagCode5, '') <> '', '5.| ' || C.DiagCode5, '') AS DiagCode5,
  IIf(Nz(C.DiagCode6, '') <> '', '6.| ' || C.DiagCode6, '') AS DiagCode6,
  IIf(Nz(C.DiagCode7, '') <> '', '7.| ' || C.DiagCode7, '') AS DiagCode7,
  IIf(Nz(C.DiagCode8, '') <> '', '8.| ' || C.DiagCode8, '') AS DiagCode8,
  C.MedicaidResubmitCode AS MedicaidResubmitCode,
  C.PriorAuthNumber AS PriorAuthNumber,
  BP.ETIN AS RenderingProviderEtin,
  IIf(BP.EtinType = '34', 'X', '') AS RenderingProviderEtinType34,
  IIf(BP.EtinType = '24', 'X', '') AS RenderingProviderEtinType24,
  C.ClaimNumber AS PatientAccountNumber,
  IIf(BP.MedicareAssignment = 'A', 'X', '') AS AcceptAssignmentYes,
  IIf(BP.MedicareAssignment = 'A', '', 'X') AS AcceptAssignmentNo,
  C.ClaimTotal AS TotalCharge,
  C.AmountPaid AS AmountPaid,
  Nz(C.ClaimTotal, 0) - Nz(C.AmountPaid, 0) AS BalanceDue,
  IIf(C.FilingIndicator IN ('MA', 'MB') AND C.Facility = '11',
      Nz(BP.AddressLine1, '') || ', ' || Nz(BP.AddressLine2, '') || ', ' || Nz(BP.City, '') || ', ' || Nz(BP.State, '') || ', ' || Nz(BP.ZipCode, ''),
      IIf(Nz(C.OtherFacilityType, '') <> '',
          Nz(C.OtherFacilityName, '') || ', ' || Nz(C.OtherFacilityAddress, '') || ', ' || Nz(C.OtherFacilityCity, '') || ', ' || Nz(C.OtherFacilityState, '') || ', ' || Nz(C.OtherFacilityZipCode, ''),
          '')) AS RenderingFacilityAddress,
  IIf(C.FilingIndicator IN ('MA', 'MB'), '', PP.ETIN) AS BillingProviderETIN,
  Trim(Nz(BP.FirstName, '') || IIf(Nz(BP.MiddleName, '') <> '', ' ' || BP.MiddleName, '') || ' ' || Nz(BP.LastName, '')) AS BillingProviderName,
  Trim(Trim(Nz(BP.AddressLine1, '') || ' ' || Nz(BP.AddressLine2, '')) || ', ' || Nz(BP.City, '') || ', ' || Nz(BP.State, '') || ', ' || Nz(BP.ZipCode, '')) AS BillingProvAddress,
  IIf(I.Sex = 'M', 'X', '') AS InsuredSexM,
  IIf(I.Sex = 'F', 'X', '') AS InsuredSexF,
  C.ClaimID AS ClaimID,
  Format(L.ServiceDateFrom, 'dd') AS ServiceDateFromDay,
  Format(L.ServiceDateFrom, 'mm') AS ServiceDateFromMonth,
  Format(L.ServiceDateFrom, 'yy') AS ServiceDateFromYear,
  Format(L.ServiceDateTo, 'dd') AS ServiceDateToDay,
  Format(L.ServiceDateTo, 'mm') AS ServiceDateToMonth,
  Format(L.ServiceDateTo, 'yy') AS ServiceDateToYear,
  L.PlaceOfService AS PlaceOfService,
  L.ProcedureCode AS ProcedureCode,
  Trim(Nz(L.ProcedureModifier1, '') || '  ' || Nz(L.ProcedureModifier2, '') || '  ' || Nz(L.ProcedureModifier3, '') || '  ' || Nz(L.ProcedureModifier4, '')) AS ProcedureModifiers,
  Trim(Nz(L.DiagnosisCodeID, '') || Nz(L.DiagnosisCodeID2, '') || Nz(L.DiagnosisCodeID3, '') || Nz(L.DiagnosisCodeID4, '')) AS DiagnosisCodeID,
  L.Charges AS Charges,
  L.DaysOrUnits AS DaysOrUnits,
  IIf(L.FamilyPlan <> 0, 'X', '') AS FamilyPlan,
  IIf(L.Emergency <> 0, 'X', '') AS Emergency,
  IIf(C.CondRelAutoAccident <> 0, '', 'X') AS CondRelAutoAccidentNo,
  IIf(C.CondRelEmployment <> 0, '', 'X') AS CondRelEmploymentNo,
  IIf(C.CondRelOtherAccident <> 0 OR C.CondRelAnotherParty <> 0, '', 'X') AS CondRelOtherAccidentNo,
  L.ServiceType AS ServiceType,
  IIf(C.SecondaryPayerID > 0, 'X', '') AS OtherPlanYes,
  IIf(C.SecondaryPayerID > 0, '', 'X') AS OtherPlanNo,
  SPI.PlanID AS OtherPlanID,
  IIf(S.MemberID IS NULL, '', Nz(S.LastName, '') || ', ' || Nz(S.FirstName, '') || IIf(Nz(S.MiddleName, '') <> '', ', ' || S.MiddleName, '')) AS OtherInsuredName,
  SNo.GroupNo AS OtherInsuredGroupNumber,
  Format(S.BirthDate, 'dd') AS OtherInsuredBirthDay,
  Format(S.BirthDate, 'mm') AS OtherInsuredBirthMonth,
  Format(S.BirthDate, 'yyyy') AS OtherInsuredBirthYear,
  IIf(S.Sex = 'M', 'X', '') AS OtherInsuredSexM,
  IIf(S.Sex = 'F', 'X', '') AS OtherInsuredSexF,
  IIf(C.ReferringProviderID > 0, RF.NPINumber, OP.NPINumber) AS RefProviderNPI,
  Trim(Nz(RP.NPINumber, '')) AS ItemOrdProviderNPI,
  IIf(C.FilingIndicator IN ('MA', 'MB'), '', Trim(Nz(RP.EtinType, ''))) AS ItemOrdProviderETINType,
  IIf(C.FilingIndicator IN ('MA', 'MB'), '', Trim(Nz(RP.ETIN, ''))) AS ItemOrdProviderETIN,
  IIf(Len(OFac.PrimaryID) = 10, OFac.PrimaryID, '') AS RenderingFacilityNPI,
  IIf(Nz(OFac.SecondaryID, '') <> '', Nz(OFac.SecondaryIDQual, '') || ', ' || OFac.SecondaryID,
      IIf(Len(OFac.PrimaryID) <> 10, OFac.PrimaryID, '')) AS RenderingFacilityID,
  PP.NPINumber AS BillingProviderNPI,
  L.LineID AS LineID,
  Trim(Nz(PE.AccountName, '') || Chr(13) || Chr(10)
       || IIf(Nz(PE.AddressLine1, '') <> '', PE.AddressLine1 || Chr(13) || Chr(10), '')
       || IIf(Nz(PE.AddressLine2, '') <> '', PE.AddressLine2 || Chr(13) || Chr(10), '')
       || IIf(UCase(Nz(PE.City, '')) = 'ALL' OR UCase(Nz(PE.State, '')) = 'XX', '',
              Nz(PE.City, '') || IIf(Nz(PE.State, '') <> '', ', ' || PE.State, '') || IIf(Nz(PE.Zip, '') <> '', ', ' || PE.Zip, ''))) AS PayerAddress
FROM Claims AS C
  INNER JOIN ClaimsDetails AS L ON L.ClaimID = C.ClaimID
  LEFT JOIN Members AS I ON I.MemberID = C.InsuredID
  LEFT JOIN Members AS P ON P.MemberID = C.PatientID
  LEFT JOIN Members AS S ON S.MemberID = C.SecondaryInsuredID
  LEFT JOIN MasterProviders AS RP ON RP.ProviderID = C.RenderingProviderID
  LEFT JOIN MasterProviders AS BP ON BP.ProviderID = C.BillingProviderID
  LEFT JOIN MasterProviders AS RF ON RF.ProviderID = C.ReferringProviderID
  LEFT JOIN PayerInfo AS PI ON PI.PayerInfoID = C.PayerID
  LEFT JOIN PayerInfo AS SPI ON SPI.PayerInfoID = C.SecondaryPayerID
  LEFT JOIN MasterProviders AS PP ON PP.ProviderID = PI.ProviderID
  LEFT JOIN Entities AS PE ON PE.EntityID = PI.PayerID
  LEFT JOIN MemberNoXPayers AS PNo ON PNo.MemberID = C.PatientID AND PNo.PayerID = PI.PayerID
  LEFT JOIN MemberNoXPayers AS INo ON INo.MemberID = C.InsuredID AND INo.PayerID = PI.PayerID
  LEFT JOIN MemberNoXPayers AS SNo ON SNo.MemberID = C.SecondaryInsuredID AND SNo.PayerID = SPI.PayerID
  LEFT JOIN ClaimsDetails AS L1 ON L1.ClaimID = C.ClaimID AND L1.LineID = 1
  LEFT JOIN MasterProviders AS OP ON OP.ProviderID = L1.OrderingProviderID
  LEFT JOIN OutsideFacilities AS OFac ON OFac.OutsideFacilityID = C.OtherFacilityID
ORDER BY L.LineID)sql";

}  // namespace

std::string_view ClaimReportQuerySql() {
  return kQuery;
}

void RecreateClaimReportQuery(platform::database::Connection& connection) {
  platform::database::Transaction transaction(connection);
  // SQLite text as it is: the view is written in SQLite's own dialect.
  connection.ExecuteScript("DROP VIEW IF EXISTS ViewClaimReportsNPI");
  connection.ExecuteScript(std::string(kQuery));
  transaction.Commit();
}

}  // namespace halcyra::setup::upgrade
