// Posts the outbox and receives the clearinghouse's answers.
#include <iostream>
#include <map>

#include "ClaimStatuses.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Failure.h"
#include "Installation.h"
#include "InterruptGuard.h"
#include "MessageWindowChoice.h"
#include "Output.h"
#include "TerminalMsgBox.h"
#include "Transfers.h"
#include "platform/AutomationError.h"
#include "platform/Wait.h"
#include "platform/database/Connection.h"
#include "x12utils/CUtils.h"
#include "x12utils/ProcessAppInfo.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::x12utils;

namespace {

struct SendReceiveOptions {
  bool sync = false;
  MessageWindowOptions window;
};

long long QueuedCount(const std::string& connection_string) {
  database::Connection lookups(connection_string);
  return std::stoll(lookups.OpenRecordset("SELECT COUNT(*) FROM Outbox").Field(0));
}

// Removes the Ctrl+C hook however the transmission ends.
class CancelHook {
 public:
  explicit CancelHook(const std::shared_ptr<CUtils>& transmission)
      : hook_(AddDoEventsHook([transmission] {
          if (InterruptGuard::Requested()) transmission->Cancel();
        })) {}
  ~CancelHook() { RemoveDoEventsHook(hook_); }
  CancelHook(const CancelHook&) = delete;
  CancelHook& operator=(const CancelHook&) = delete;

 private:
  int hook_;
};

bool Transmit(bool sync, const MessageWindowOptions& options) {
  auto window = UseMessageWindow(options);
  SetProcessAppTitle("HalcyraLink");
  auto transmission = CreateObjectAs<CUtils>(CUtils::kProgId);
  transmission->SetAppName("HalcyraLink");
  transmission->SetAppTitle("HalcyraLink");
  transmission->SetAppVersion(kProgramVersion);
  // Ctrl+C cancels the transmission at its next check, as the window's Cancel does.
  CancelHook hook(transmission);
  return transmission->SendAndReceive(sync);
}

// What was sent, the batches by status and their claims counted.
void PrintSummary(const std::string& connection_string, long long queued_before) {
  const long long queued_after = QueuedCount(connection_string);
  std::cout << "sent " << (queued_before - queued_after) << " of " << queued_before
            << " queued interchange(s)";
  if (queued_after > 0) std::cout << "; " << queued_after << " still queued";
  std::cout << "\n";
  std::map<std::string, int> batches;
  BatchState all;
  database::Connection lookups(connection_string);
  for (const BatchState& batch : ReadBatchStates(lookups, false)) {
    ++batches[batch.status];
    for (const auto& [status, count] : batch.claim_counts) all.claim_counts[status] += count;
  }
  for (const auto& [status, count] : batches)
    std::cout << "batches " << status << " " << StatusName(status) << ": " << count << "\n";
  std::cout << "claims: " << ClaimSummary(all) << "\n";
}

}  // namespace

void SendReceive(bool sync, const MessageWindowOptions& window) {
  RequireInstallation();
  const std::string connection_string = ClaimsConnectionString();
  InterruptGuard interrupts;
  const long long queued_before = QueuedCount(connection_string);
  const bool done = Transmit(sync, window);
  PrintSummary(connection_string, queued_before);
  std::cout.flush();
  if (done) return;
  if (InterruptGuard::Requested()) throw CommandExit{kExitCancelled, "send-receive cancelled"};
  const std::string shown = ShownFailures();
  if (shown.empty())
    throw CommandExit{kExitFailed,
                      "send-receive did not complete: see the status window for the cause"};
  throw CommandExit{kExitFailed, FailureLine("send-receive", Explain(0, "", shown)),
                    SplitLines(shown)};
}

void AddSendReceiveCommands(CLI::App& app) {
  auto options = std::make_shared<SendReceiveOptions>();
  auto* command = app.add_subcommand(
      "send-receive", "Post the queued interchanges and apply the acknowledgements that come back");
  command->add_flag("--sync", options->sync, "Synchronize the reference data afterwards");
  AddMessageWindowOptions(*command, options->window);
  command->footer(
      "Prints how many interchanges were sent, the batches by status and their claims "
      "counted; progress goes to standard error on a terminal (or with --progress), a "
      "failure is one line there.\n"
      "Exit status: 0 done, 1 a document or the receiving failed, 2 bad usage, 3 cancelled.");
  ReportsWhatItDid(*command);
  command->callback([options] { SendReceive(options->sync, options->window); });
}

}  // namespace halcyralink
