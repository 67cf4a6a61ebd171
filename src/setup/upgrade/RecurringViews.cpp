#include "setup/upgrade/RecurringViews.h"

#include "platform/AutomationError.h"

namespace halcyra::setup::upgrade {
namespace {

// Dropped dependants first; created in the order each builds on the one before.
constexpr const char* kViewNames[] = {
    "ViewRecurrings",      "ViewRecurringsStep1", "ViewRecurringsStep2", "ViewRecurringsStep3",
    "ViewRecurringsStep4", "ViewRecurringsStep5", "ViewRecurringsStep6", "ViewRecurringsStep7"};

constexpr const char* kCreateViews[] = {
    "CREATE VIEW ViewRecurringsStep1 AS SELECT R.ClaimID AS ParentClaimID, H.ChildClaimID, "
    "H.ClaimOrderNum, R.BeginDate, R.NextDate, R.NextClaim, R.TotalClaims, "
    "IIf(R.BuyEquipment=0 And R.NextClaim>8 And Active<>0,1,0) AS NotifyBuyEquip, "
    "IIf(IsNull(R.NextDate),-1,DateDiff('d',R.NextDate,Date())) AS OverDue, R.Active, "
    "R.BuyEquipment, R.RentOrPurchase, R.EquipCondition, R.InsulineDep, H.CreationDate AS "
    "ChildCreationDate FROM RecurringClaims AS R LEFT JOIN RecurringClaimsChilds AS H ON "
    "R.ClaimID=H.ParentClaimID",
    "CREATE VIEW ViewRecurringsStep2 AS SELECT V.*, C.ClaimNumber AS ParentClaimNumber, C.PayerID "
    "AS ParentPayerID, C.PatientID AS ParentPatientID, C.ClaimTotal AS ParentClaimTotal, "
    "C.CreationDate AS ParentCreationDate FROM ViewRecurringsStep1 AS V, Claims AS C WHERE "
    "C.ClaimID=V.ParentClaimID",
    "CREATE VIEW ViewRecurringsStep3 AS SELECT V.*, X.ClaimNumber AS ChildClaimNumber, X.PayerID "
    "AS ChildPayerID, X.PatientID AS ChildPatientID, X.ClaimTotal AS ChildClaimTotal, X.BatchID "
    "AS ChildBatchID, X.BatchNumber AS ChildBatchNumber, X.Status FROM ViewRecurringsStep2 AS V "
    "LEFT JOIN Claims AS X ON V.ChildClaimID=X.ClaimID",
    "CREATE VIEW ViewRecurringsStep4 AS SELECT C.*, P.PlanID AS ParentPayerName FROM "
    "ViewRecurringsStep3 AS C LEFT JOIN PayerInfo AS P ON C.ParentPayerID=P.PayerInfoID",
    "CREATE VIEW ViewRecurringsStep5 AS SELECT C.*, P.PlanID AS ChildPayerName FROM "
    "ViewRecurringsStep4 AS C LEFT JOIN PayerInfo AS P ON C.ChildPayerID=P.PayerInfoID",
    "CREATE VIEW ViewRecurringsStep6 AS SELECT C.*, M.FirstName+' '+M.LastName AS "
    "ParentPatientName FROM ViewRecurringsStep5 AS C LEFT JOIN Members AS M ON "
    "C.ParentPatientID=M.MemberID",
    "CREATE VIEW ViewRecurringsStep7 AS SELECT C.*, M.FirstName+' '+M.LastName AS "
    "ChildPatientName FROM ViewRecurringsStep6 AS C LEFT JOIN Members AS M ON "
    "C.ChildPatientID=M.MemberID",
    "CREATE VIEW ViewRecurrings AS SELECT V.*, "
    "IIf(IsNull(ChildPatientName),ParentPatientName,ChildPatientName) AS PatientName, "
    "IIf(IsNull(ChildPayerName),ParentPayerName,ChildPayerName) AS PayerName, "
    "IIf(IsNull(ChildCreationDate),ParentCreationDate,ChildCreationDate) AS CreationDate, "
    "IIf(IsNull(ChildClaimTotal),ParentClaimTotal,ChildClaimTotal) AS ClaimTotal FROM "
    "ViewRecurringsStep7 AS V",
};

}  // namespace

void RecreateRecurringViews(platform::database::Connection& connection) {
  // A drop that fails (a table of that name) is passed over: the create that follows
  // reports the conflict.
  for (const char* name : kViewNames) {
    try {
      connection.Execute(std::string("DROP VIEW IF EXISTS ") + name);
    } catch (const platform::AutomationError&) {
    }
  }
  for (const char* sql : kCreateViews) connection.Execute(sql);
}

}  // namespace halcyra::setup::upgrade
