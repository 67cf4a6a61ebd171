#include "x12utils/AcknowledgementStatuses.h"

#include <optional>

#include "platform/StopPoint.h"
#include "platform/database/Transaction.h"

namespace halcyra::x12utils {
namespace {

using platform::database::Connection;

// The batch an acknowledgement is about: the highest BatchID with its control number.
std::optional<long long> BatchOf(Connection& connection, const std::string& control_number) {
  platform::database::Recordset batch = connection.OpenRecordset(
      "SELECT BatchID FROM ClaimBatches WHERE InterchangeControlNumber = ? ORDER BY BatchID DESC",
      {control_number});
  if (batch.IsEOF()) return std::nullopt;
  return std::stoll(batch.Field("BatchID"));
}

std::string ClaimStatus(long code) {
  return code == 0 ? "P" : code == 1 ? "X" : "D";
}

}  // namespace

void AcknowledgementStatuses::EnsureLedger() {
  if (ledger_ready_) return;
  connection_.Execute(
      "CREATE TABLE IF NOT EXISTS AppliedNotifications ("
      "Seq INTEGER PRIMARY KEY AUTOINCREMENT, Identity VARCHAR(64) NOT NULL, "
      "Item INTEGER NOT NULL, IntCtrlNumber VARCHAR(20) COLLATE NOCASE, "
      "ReferenceNumber VARCHAR(38) COLLATE NOCASE, Status VARCHAR(1), AppliedDate DATETIME, "
      "UNIQUE (Identity, Item))");
  connection_.Execute(
      "CREATE INDEX IF NOT EXISTS AppliedNotifications_Control "
      "ON AppliedNotifications (IntCtrlNumber)");
  ledger_ready_ = true;
}

void AcknowledgementStatuses::ApplyTransAcknowledgement(const std::string& control_number,
                                                        long errors) {
  const std::string status = errors > 0 ? "X" : "V";
  // The batch and its claims move together: a kill in between leaves neither moved.
  platform::database::Transaction transaction(connection_);
  EnsureLedger();
  const auto batch = BatchOf(connection_, control_number);
  if (!batch) return;
  if (connection_.Execute("UPDATE ClaimBatches SET Status = ?, StatusDate = Now() "
                          "WHERE BatchID = ? AND Status = 'W'",
                          {status, *batch}) == 0)
    return;
  platform::StopPoint("apply-ta1");
  connection_.Execute(
      "UPDATE Claims SET Status = ?, StatusDate = Now() WHERE BatchID = ? AND Status = 'W'",
      {status, *batch});
  // Results that came before the TA1 follow it.
  bool any = false;
  for (auto items = connection_.OpenRecordset(
           "SELECT ReferenceNumber, Status FROM AppliedNotifications WHERE IntCtrlNumber = ? "
           "ORDER BY Seq",
           {control_number}, platform::database::CursorType::kStatic);
       !items.IsEOF(); items.MoveNext()) {
    SetClaims(*batch, items.Field("ReferenceNumber"), items.Field("Status"));
    any = true;
  }
  if (any) SettleBatch(*batch);
  transaction.Commit();
}

bool AcknowledgementStatuses::ApplyNotificationItem(const std::string& control_number,
                                                    const std::string& claim_number, long code,
                                                    const std::string& identity, long item) {
  const std::string status = ClaimStatus(code);
  platform::database::Transaction transaction(connection_);
  EnsureLedger();
  const auto batch = BatchOf(connection_, control_number);
  if (!batch) return false;
  if (connection_.Execute(
          "INSERT OR IGNORE INTO AppliedNotifications (Identity, Item, IntCtrlNumber, "
          "ReferenceNumber, Status, AppliedDate) VALUES (?, ?, ?, ?, ?, Now())",
          {identity, static_cast<long long>(item), control_number, claim_number, status}) == 0)
    return false;
  SetClaims(*batch, claim_number, status);
  platform::StopPoint("apply-notification");
  const std::string batch_status =
      connection_.OpenRecordset("SELECT Status FROM ClaimBatches WHERE BatchID = ?", {*batch})
          .Field("Status");
  if (batch_status != "W") SettleBatch(*batch);
  transaction.Commit();
  return true;
}

void AcknowledgementStatuses::SetClaims(long long batch, const std::string& claim_number,
                                        const std::string& status) {
  if (!claim_number.empty())
    connection_.Execute(
        "UPDATE Claims SET Status = ?, StatusDate = Now() "
        "WHERE BatchID = ? AND ClaimNumber = ? AND Status <> ?",
        {status, batch, claim_number, status});
  else
    connection_.Execute(
        "UPDATE Claims SET Status = ?, StatusDate = Now() "
        "WHERE BatchID = ? AND Status IN ('V', 'X') AND Status <> ?",
        {status, batch, status});
}

void AcknowledgementStatuses::SettleBatch(long long batch) {
  const std::string with_error =
      connection_
          .OpenRecordset(
              "SELECT COUNT(*) AS ClaimsWithError FROM Claims WHERE Status = 'X' AND BatchID = ?",
              {batch})
          .Field("ClaimsWithError");
  const std::string status = with_error == "0" ? "P" : "X";
  connection_.Execute(
      "UPDATE ClaimBatches SET Status = ?, StatusDate = Now() WHERE BatchID = ? AND Status <> ?",
      {status, batch, status});
}

}  // namespace halcyra::x12utils
