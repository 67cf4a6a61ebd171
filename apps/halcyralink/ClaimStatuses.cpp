#include "ClaimStatuses.h"

#include <set>

namespace halcyralink {

using namespace halcyra::platform;

namespace {

// The clearinghouse's reasons for one claim (or the interchange itself), each once,
// and what gave them: a 277CA's claim result (an STC), a 999's rejected set (IK5), or
// a notification.
struct Reasons {
  std::set<std::string> messages;
  std::string source;
};
using ReasonsByClaim = std::map<std::string, Reasons>;

// A 277CA's result comes after the 999 in the logical order: it tells the status.
std::string SourceOf(const std::string& name, const std::string& before) {
  if (name == "STC" || before == "277CA") return "277CA";
  if (name == "IK5" || before == "999") return "999";
  return "notification";
}

ReasonsByClaim ReadReasons(database::Connection& connection, const std::string& control_number) {
  ReasonsByClaim reasons;
  if (control_number.empty()) return reasons;
  for (database::Recordset rows = connection.OpenRecordset(
           "SELECT IIf(IsNull(ReferenceNumber), '', ReferenceNumber) AS Claim, Message, "
           "IIf(IsNull([Name]), '', [Name]) AS Source FROM ErrorLog WHERE IntCtrlNumber = ?",
           {control_number});
       !rows.IsEOF(); rows.MoveNext()) {
    Reasons& claim = reasons[rows.Field("Claim")];
    claim.messages.insert(rows.Field("Message"));
    claim.source = SourceOf(rows.Field("Source"), claim.source);
  }
  return reasons;
}

std::vector<std::string> ReasonsOf(const ReasonsByClaim& reasons, const std::string& claim) {
  auto found = reasons.find(claim);
  if (found == reasons.end()) return {};
  return {found->second.messages.begin(), found->second.messages.end()};
}

std::string SourceOf(const ReasonsByClaim& reasons, const std::string& claim) {
  auto found = reasons.find(claim);
  return found == reasons.end() ? "notification" : found->second.source;
}

// What gave a batch its claims' results: "notification", or the 5010 acknowledgements
// that did ("999", "277CA", "999 and 277CA").
std::string BatchSourceOf(const ReasonsByClaim& reasons) {
  bool fa = false;
  bool claims = false;
  for (const auto& [claim, found] : reasons) {
    fa = fa || found.source == "999";
    claims = claims || found.source == "277CA";
  }
  if (fa && claims) return "999 and 277CA";
  return fa ? "999" : claims ? "277CA" : "notification";
}

void FindOriginal(database::Statement& originals, ClaimState& claim) {
  database::Recordset original = originals.Open({claim.number, std::stoll(claim.id)});
  if (original.IsEOF()) return;
  claim.original_batch_id = original.Field("BatchID");
  claim.original_batch_number = original.Field("BatchNumber");
}

void SetClaimSource(const BatchState& batch, const ReasonsByClaim& reasons, ClaimState& claim) {
  if (claim.status == "V" || (claim.status == "X" && batch.interchange_rejected)) {
    claim.set_by = "TA1";
  } else if (claim.status == "P" || claim.status == "X" || claim.status == "D") {
    claim.set_by = SourceOf(reasons, claim.number);
    claim.reasons = ReasonsOf(reasons, claim.number);
  }
}

void ReadClaims(database::Connection& connection, const ReasonsByClaim& reasons,
                BatchState& batch) {
  database::Statement originals = connection.Prepare(
      "SELECT TOP 1 C.BatchID, B.BatchNumber FROM Claims C LEFT JOIN ClaimBatches B ON "
      "B.BatchID = C.BatchID WHERE C.ClaimNumber = ? AND C.ClaimID <> ? AND "
      "C.Status NOT IN ('S', 'D') ORDER BY C.ClaimID");
  for (database::Recordset rows = connection.OpenRecordset(
           "SELECT ClaimID, ClaimNumber, Status FROM Claims WHERE BatchID = ? ORDER BY ClaimID",
           {std::stoll(batch.id)});
       !rows.IsEOF(); rows.MoveNext()) {
    ClaimState claim;
    claim.id = rows.Field("ClaimID");
    claim.number = rows.Field("ClaimNumber");
    claim.status = rows.Field("Status");
    SetClaimSource(batch, reasons, claim);
    if (claim.status == "D") FindOriginal(originals, claim);
    batch.claims.push_back(std::move(claim));
  }
}

void CountClaims(database::Connection& connection, BatchState& batch) {
  for (database::Recordset rows = connection.OpenRecordset(
           "SELECT Status, COUNT(*) AS N FROM Claims WHERE BatchID = ? GROUP BY Status",
           {std::stoll(batch.id)});
       !rows.IsEOF(); rows.MoveNext())
    batch.claim_counts[rows.Field("Status")] += std::stoi(rows.Field("N"));
}

void SetBatchSource(const ReasonsByClaim& reasons, BatchState& batch) {
  batch.reasons = ReasonsOf(reasons, "");
  if (batch.status == "V") {
    batch.set_by = "TA1";
  } else if (batch.status == "X" || batch.status == "P" || batch.status == "D") {
    batch.interchange_rejected = batch.status == "X" && !batch.reasons.empty();
    batch.set_by = batch.interchange_rejected ? "TA1" : BatchSourceOf(reasons);
  }
}

}  // namespace

std::vector<BatchState> ReadBatchStates(database::Connection& connection, bool with_claims) {
  std::vector<BatchState> batches;
  for (database::Recordset rows = connection.OpenRecordset(
           "SELECT BatchID, BatchNumber, Status, InterchangeControlNumber, "
           "IIf(IsNull(FileReportXML) OR FileReportXML = '', 0, 1) AS HasReport "
           "FROM ClaimBatches ORDER BY BatchID");
       !rows.IsEOF(); rows.MoveNext()) {
    BatchState batch;
    batch.id = rows.Field("BatchID");
    batch.number = rows.Field("BatchNumber");
    batch.status = rows.Field("Status");
    batch.control_number = rows.Field("InterchangeControlNumber");
    batch.has_file_report = rows.Field("HasReport") == "1";
    const ReasonsByClaim reasons = ReadReasons(connection, batch.control_number);
    SetBatchSource(reasons, batch);
    CountClaims(connection, batch);
    if (with_claims) ReadClaims(connection, reasons, batch);
    batches.push_back(std::move(batch));
  }
  return batches;
}

std::string StatusName(const std::string& code) {
  static const std::map<std::string, std::string> kNames = {
      {"S", "ready"},    {"W", "waiting"},  {"V", "acknowledged"},
      {"X", "rejected"}, {"P", "accepted"}, {"D", "duplicate"}};
  auto found = kNames.find(code);
  return found == kNames.end() ? "unknown" : found->second;
}

std::string ClaimSummary(const BatchState& batch) {
  int total = 0;
  for (const auto& [status, count] : batch.claim_counts) total += count;
  if (total == 0) return "no claims";
  std::string summary;
  // Rejections first: they are what a clerk acts on.
  for (const char* status : {"X", "D", "P", "V", "W", "S"}) {
    auto found = batch.claim_counts.find(status);
    if (found == batch.claim_counts.end()) continue;
    const int count = found->second;
    const std::string words = std::string(status) == "D" ? (count == 1 ? "rejected as a duplicate"
                                                                       : "rejected as duplicates")
                                                         : StatusName(status);
    summary += summary.empty() ? std::to_string(count) + " of " + std::to_string(total) +
                                     (total == 1 ? " claim " : " claims ") + words
                               : ", " + std::to_string(count) + " " + words;
  }
  return summary;
}

}  // namespace halcyralink
