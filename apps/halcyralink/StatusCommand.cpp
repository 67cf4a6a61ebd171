// Shows where every batch and claim stands, and what set it.
#include <iostream>

#include "ClaimStatuses.h"
#include "Commands.h"
#include "Installation.h"
#include "Json.h"
#include "X12VersionShown.h"

namespace halcyralink {

using namespace halcyra::platform;

namespace {

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : "; ") + text;
  return joined;
}

std::string SourceText(const BatchState& batch) {
  if (batch.set_by.empty()) return "";
  if (batch.set_by != "TA1") return ", by the " + batch.set_by;
  if (!batch.interchange_rejected) return ", by the TA1 (interchange accepted)";
  return ", by the TA1 (interchange rejected): " + Joined(batch.reasons);
}

void PrintClaim(const ClaimState& claim) {
  std::cout << "  claim " << claim.number << ": " << claim.status << " "
            << StatusName(claim.status);
  if (!claim.set_by.empty()) std::cout << ", by the " << claim.set_by;
  if (!claim.reasons.empty()) std::cout << ": " << Joined(claim.reasons);
  if (!claim.original_batch_id.empty())
    std::cout << " (duplicate of " << claim.number << " sent in batch " << claim.original_batch_id
              << ")";
  std::cout << "\n";
}

void PrintText(const std::vector<BatchState>& batches) {
  for (const BatchState& batch : batches) {
    std::cout << "batch " << batch.id << " (" << batch.number << "): " << batch.status << " "
              << StatusName(batch.status);
    if (!batch.control_number.empty()) std::cout << ", interchange " << batch.control_number;
    std::cout << SourceText(batch) << "; " << ClaimSummary(batch);
    // What the clearinghouse said about it can be opened.
    if (batch.has_file_report || !batch.reasons.empty())
      std::cout << "; report: halcyralink report --batch " << batch.id;
    std::cout << "\n";
    for (const ClaimState& claim : batch.claims) PrintClaim(claim);
  }
}

std::string ClaimJson(const ClaimState& claim) {
  std::vector<json::Member> members = {
      json::Number("claimId", claim.id),  json::Text("claimNumber", claim.number),
      json::Text("status", claim.status), json::Text("statusText", StatusName(claim.status)),
      json::Text("setBy", claim.set_by),  json::Raw("reasons", json::TextArray(claim.reasons))};
  if (!claim.original_batch_id.empty())
    members.push_back(json::Raw(
        "duplicateOf", json::Object({json::Text("claimNumber", claim.number),
                                     json::Number("batchId", claim.original_batch_id),
                                     json::Text("batchNumber", claim.original_batch_number)})));
  return json::Object(members);
}

std::string BatchJson(const BatchState& batch, const std::string& x12_version) {
  std::vector<std::string> claims;
  for (const ClaimState& claim : batch.claims) claims.push_back(ClaimJson(claim));
  return json::Object(
      {json::Number("batchId", batch.id), json::Text("batchNumber", batch.number),
       json::Text("status", batch.status), json::Text("statusText", StatusName(batch.status)),
       json::Text("controlNumber", batch.control_number), json::Text("setBy", batch.set_by),
       json::Raw("reasons", json::TextArray(batch.reasons)),
       json::Text("summary", ClaimSummary(batch)),
       json::Boolean("fileReport", batch.has_file_report),
       json::Text("x12VersionInUse", x12_version), json::Raw("claims", json::InlineArray(claims))});
}

void Status(bool as_json) {
  RequireInstallation();
  database::Connection connection(ReadingConnectionString());
  const std::vector<BatchState> batches = ReadBatchStates(connection, true);
  const std::string x12_version = X12VersionInUse();
  if (!as_json) {
    std::cout << "X12 version in use: " << x12_version << "\n";
    PrintText(batches);
    return;
  }
  // Callers read an array of batches: the version travels with each of them.
  std::vector<std::string> objects;
  for (const BatchState& batch : batches) objects.push_back(BatchJson(batch, x12_version));
  std::cout << json::Array(objects);
}

}  // namespace

void AddStatusCommand(CLI::App& app) {
  auto as_json = std::make_shared<bool>(false);
  auto* status = app.add_subcommand(
      "status",
      "Show every batch and claim with its status, the acknowledgement that set it and the "
      "clearinghouse's reasons; a batch's claims are counted by status");
  status->add_flag("--json", *as_json,
                   "Print a JSON array of batches, each with its claims, instead of lines");
  status->callback([as_json] { Status(*as_json); });
}

}  // namespace halcyralink
