#include "x12utils/AcknowledgementStatuses.h"

#include <optional>

#include "InterchangeSets.h"
#include "platform/AutomationError.h"
#include "platform/StopPoint.h"
#include "platform/database/Transaction.h"

namespace halcyra::x12utils {
namespace {

using platform::database::Connection;

// Ledger ranks: the logical order of facts after the TA1.
constexpr long long kRankImplementation = 1;  // a 999's rejected sets
constexpr long long kRankItem = 2;            // claim results (277CA, notifications)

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

std::string BatchStatus(Connection& connection, long long batch) {
  return connection.OpenRecordset("SELECT Status FROM ClaimBatches WHERE BatchID = ?", {batch})
      .Field("Status");
}

// One claim of a batch while the ledger is replayed over it.
struct ClaimRow {
  long long id = 0;
  std::string number;
  std::string status;
  std::string before;
};

std::vector<ClaimRow> ClaimsOf(Connection& connection, long long batch) {
  std::vector<ClaimRow> claims;
  for (auto rows = connection.OpenRecordset(
           "SELECT ClaimID, ClaimNumber, Status FROM Claims WHERE BatchID = ? ORDER BY ClaimID",
           {batch});
       !rows.IsEOF(); rows.MoveNext())
    claims.push_back({std::stoll(rows.Field("ClaimID")), rows.Field("ClaimNumber"),
                      rows.Field("Status"), rows.Field("Status")});
  return claims;
}

// A result naming no claim moves every claim the TA1 moved (V or X).
void ApplyResult(std::vector<ClaimRow>& claims, const std::string& claim_number,
                 const std::string& status) {
  for (ClaimRow& claim : claims) {
    const bool named = claim_number.empty() ? claim.status == "V" || claim.status == "X"
                                            : claim.number == claim_number;
    if (named) claim.status = status;
  }
}

}  // namespace

void AcknowledgementStatuses::EnsureLedger() {
  if (ledger_ready_) return;
  connection_.Execute(
      "CREATE TABLE IF NOT EXISTS AppliedNotifications ("
      "Seq INTEGER PRIMARY KEY AUTOINCREMENT, Identity VARCHAR(64) NOT NULL, "
      "Item INTEGER NOT NULL, IntCtrlNumber VARCHAR(20) COLLATE NOCASE, "
      "ReferenceNumber VARCHAR(38) COLLATE NOCASE, Status VARCHAR(1), AppliedDate DATETIME, "
      "Rank INTEGER NOT NULL DEFAULT 2, UNIQUE (Identity, Item))");
  // Ledgers written before 999s were applied hold claim results only.
  try {
    connection_.OpenRecordset("SELECT Rank FROM AppliedNotifications WHERE 1 = 0").Close();
  } catch (const platform::AutomationError&) {
    connection_.Execute(
        "ALTER TABLE AppliedNotifications ADD COLUMN Rank INTEGER NOT NULL "
        "DEFAULT 2");
  }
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
  // Facts that came before the TA1 follow it.
  if (Replay(*batch, control_number)) SettleBatch(*batch);
  transaction.Commit();
}

bool AcknowledgementStatuses::ApplyImplementationAcknowledgement(
    const std::string& control_number, bool group_rejected,
    const std::vector<std::string>& rejected_sets, const std::string& identity) {
  platform::database::Transaction transaction(connection_);
  EnsureLedger();
  const auto batch = BatchOf(connection_, control_number);
  if (!batch) return false;
  if (!connection_
           .OpenRecordset("SELECT Seq FROM AppliedNotifications WHERE Identity = ?", {identity})
           .IsEOF())
    return false;
  Record(identity, 0, control_number, std::nullopt, kRankImplementation);
  if (group_rejected || !rejected_sets.empty())
    RecordRejectedSets(*batch, control_number, group_rejected, rejected_sets, identity);
  platform::StopPoint("apply-999");
  // Before its TA1 the 999 waits; the TA1 replays it.
  if (BatchStatus(connection_, *batch) != "W" && Replay(*batch, control_number))
    SettleBatch(*batch);
  transaction.Commit();
  return true;
}

void AcknowledgementStatuses::RecordRejectedSets(long long batch, const std::string& control_number,
                                                 bool group_rejected,
                                                 const std::vector<std::string>& rejected_sets,
                                                 const std::string& identity) {
  const SentClaims sent = ClaimsOfSentSets(connection_, batch, control_number, rejected_sets);
  long item = 1;
  if (group_rejected || !sent.found) {
    // Every claim the TA1 moved: the later claim results still apply over it.
    Record(identity, item, control_number, std::string(), kRankImplementation);
    for (const std::string& claim : UnresolvedClaims(batch, control_number))
      AddReason(control_number, claim,
                group_rejected ? "The functional group was rejected by the implementation "
                                 "acknowledgement (999)"
                               : "A transaction set was rejected by the implementation "
                                 "acknowledgement (999) and the interchange sent is not on file "
                                 "to tell its claims: every claim without a result is rejected");
    return;
  }
  for (const auto& [set, claims] : sent.claims_by_set)
    for (const std::string& claim : claims) {
      Record(identity, item++, control_number, claim, kRankImplementation);
      AddReason(control_number, claim,
                "Transaction set " + set +
                    " was rejected by the implementation acknowledgement (999); see the batch's "
                    "report");
    }
}

std::vector<std::string> AcknowledgementStatuses::UnresolvedClaims(long long batch,
                                                                   const std::string& control) {
  std::vector<std::string> claims;
  for (auto rows = connection_.OpenRecordset(
           "SELECT ClaimNumber FROM Claims WHERE BatchID = ? AND ClaimNumber NOT IN (SELECT "
           "ReferenceNumber FROM AppliedNotifications WHERE IntCtrlNumber = ? AND Rank = ? AND "
           "ReferenceNumber IS NOT NULL) ORDER BY ClaimID",
           {batch, control, kRankItem}, platform::database::CursorType::kStatic);
       !rows.IsEOF(); rows.MoveNext())
    claims.push_back(rows.Field("ClaimNumber"));
  return claims;
}

void AcknowledgementStatuses::AddReason(const std::string& control_number,
                                        const std::string& claim_number,
                                        const std::string& message) {
  connection_.Execute(
      "INSERT INTO ErrorLog (Message, [Name], DataElement, ErrorData, ErrorLevel, IntCtrlNumber, "
      "DocumentID, ReferenceNumber, ErrorCode) VALUES (?, 'IK5', 'IK501', 'R', '2', ?, '', ?, 1)",
      {message, control_number, claim_number});
}

void AcknowledgementStatuses::Record(const std::string& identity, long item,
                                     const std::string& control_number,
                                     const std::optional<std::string>& claim_number,
                                     long long rank) {
  using platform::database::Value;
  connection_.Execute(
      "INSERT INTO AppliedNotifications (Identity, Item, IntCtrlNumber, ReferenceNumber, Status, "
      "AppliedDate, Rank) VALUES (?, ?, ?, ?, ?, Now(), ?)",
      {identity, static_cast<long long>(item), control_number,
       claim_number ? Value(*claim_number) : Value(), claim_number ? Value("X") : Value(), rank});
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
          "ReferenceNumber, Status, AppliedDate, Rank) VALUES (?, ?, ?, ?, ?, Now(), ?)",
          {identity, static_cast<long long>(item), control_number, claim_number, status,
           kRankItem}) == 0)
    return false;
  // The newest fact of the highest rank: applying it alone is the replay's result.
  SetClaims(*batch, claim_number, status);
  platform::StopPoint("apply-notification");
  if (BatchStatus(connection_, *batch) != "W") SettleBatch(*batch);
  transaction.Commit();
  return true;
}

bool AcknowledgementStatuses::Replay(long long batch, const std::string& control_number) {
  std::vector<ClaimRow> claims = ClaimsOf(connection_, batch);
  bool any = false;
  for (auto facts = connection_.OpenRecordset(
           "SELECT ReferenceNumber, Status FROM AppliedNotifications WHERE IntCtrlNumber = ? "
           "AND Status IS NOT NULL ORDER BY Rank, Seq",
           {control_number}, platform::database::CursorType::kStatic);
       !facts.IsEOF(); facts.MoveNext()) {
    ApplyResult(claims, facts.Field("ReferenceNumber"), facts.Field("Status"));
    any = true;
  }
  // Only what ends changed is written, with its date.
  for (const ClaimRow& claim : claims)
    if (claim.status != claim.before)
      connection_.Execute("UPDATE Claims SET Status = ?, StatusDate = Now() WHERE ClaimID = ?",
                          {claim.status, claim.id});
  return any;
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
