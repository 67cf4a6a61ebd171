// Posts the outbox and receives the clearinghouse's answers; shows where every batch
// and claim stands.
#include <iostream>
#include <map>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "InterruptGuard.h"
#include "MessageWindowChoice.h"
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

const std::map<std::string, std::string>& StatusNames() {
  static const std::map<std::string, std::string> kNames = {
      {"S", "ready"},    {"W", "waiting"},  {"V", "acknowledged"},
      {"X", "rejected"}, {"P", "accepted"}, {"D", "duplicate"}};
  return kNames;
}

std::string StatusText(const std::string& code) {
  auto found = StatusNames().find(code);
  return code + " " + (found == StatusNames().end() ? "unknown" : found->second);
}

void SendReceive(const SendReceiveOptions& options) {
  RequireInstallation();
  ClaimsConnectionString();
  InterruptGuard interrupts;
  bool done = false;
  long long queued_before = 0;
  {
    database::Connection lookups(ClaimsConnectionString());
    queued_before = std::stoll(lookups.OpenRecordset("SELECT COUNT(*) FROM Outbox").Field(0));
  }
  {
    auto window = UseMessageWindow(options.window);
    SetProcessAppTitle("HalcyraLink");
    auto transmission = CreateObjectAs<CUtils>(CUtils::kProgId);
    transmission->SetAppName("HalcyraLink");
    transmission->SetAppTitle("HalcyraLink");
    transmission->SetAppVersion(kProgramVersion);
    // Ctrl+C cancels the transmission at its next check, as the window's Cancel does.
    const int hook = AddDoEventsHook([&transmission] {
      if (InterruptGuard::Requested()) transmission->Cancel();
    });
    try {
      done = transmission->SendAndReceive(options.sync);
    } catch (const AutomationError& error) {
      RemoveDoEventsHook(hook);
      throw CommandExit{kExitFailed, "send-receive failed: " + OneLine(error.description()) + " (" +
                                         error.source() + ")"};
    }
    RemoveDoEventsHook(hook);
  }
  database::Connection lookups(ClaimsConnectionString());
  const long long queued_after =
      std::stoll(lookups.OpenRecordset("SELECT COUNT(*) FROM Outbox").Field(0));
  std::cout << "sent " << (queued_before - queued_after) << " of " << queued_before
            << " queued interchange(s)";
  if (queued_after > 0) std::cout << "; " << queued_after << " still queued";
  std::cout << "\n";
  for (database::Recordset rows = lookups.OpenRecordset(
           "SELECT Status, COUNT(*) AS N FROM ClaimBatches GROUP BY Status ORDER BY Status");
       !rows.IsEOF(); rows.MoveNext())
    std::cout << "batches " << StatusText(rows.Field("Status")) << ": " << rows.Field("N") << "\n";
  std::cout.flush();
  if (done) return;
  if (InterruptGuard::Requested()) throw CommandExit{kExitCancelled, "send-receive cancelled"};
  throw CommandExit{kExitFailed, "send-receive did not complete: see the details above"};
}

// The results the clearinghouse reported for a claim (or, with an empty claim
// number, for the interchange as a whole).
std::string Reasons(database::Connection& connection, const std::string& control_number,
                    const std::string& claim_number) {
  std::string text;
  for (database::Recordset rows = connection.OpenRecordset(
           "SELECT DISTINCT Message FROM ErrorLog WHERE IntCtrlNumber = ? AND "
           "IIf(IsNull(ReferenceNumber), '', ReferenceNumber) = ? ORDER BY Message",
           {control_number, claim_number});
       !rows.IsEOF(); rows.MoveNext())
    text += (text.empty() ? "" : "; ") + rows.Field("Message");
  return text;
}

void Status() {
  RequireInstallation();
  database::Connection connection(ClaimsConnectionString());
  for (database::Recordset batches = connection.OpenRecordset(
           "SELECT BatchID, BatchNumber, Status, InterchangeControlNumber, "
           "IIf(IsNull(FileReportXML) OR FileReportXML = '', 0, 1) AS HasReport "
           "FROM ClaimBatches ORDER BY BatchID");
       !batches.IsEOF(); batches.MoveNext()) {
    const std::string status = batches.Field("Status");
    const std::string control = batches.Field("InterchangeControlNumber");
    std::cout << "batch " << batches.Field("BatchID") << " (" << batches.Field("BatchNumber")
              << "): " << StatusText(status);
    if (!control.empty()) std::cout << ", interchange " << control;
    if (status == "V") std::cout << ", by the TA1 (interchange accepted)";
    if (status == "X" || status == "P") {
      const std::string envelope = Reasons(connection, control, "");
      if (!envelope.empty())
        std::cout << ", by the TA1 (interchange rejected): " << envelope;
      else if (status != "V")
        std::cout << ", by the notification";
    }
    if (batches.Field("HasReport") == "1" || !Reasons(connection, control, "").empty())
      std::cout << "; report: halcyralink report --batch " << batches.Field("BatchID");
    std::cout << "\n";
    for (database::Recordset claims = connection.OpenRecordset(
             "SELECT ClaimNumber, Status FROM Claims WHERE BatchID = ? ORDER BY ClaimID",
             {std::stoll(batches.Field("BatchID"))});
         !claims.IsEOF(); claims.MoveNext()) {
      const std::string claim_status = claims.Field("Status");
      std::cout << "  claim " << claims.Field("ClaimNumber") << ": " << StatusText(claim_status);
      if (claim_status == "V" || (claim_status == "X" && !Reasons(connection, control, "").empty()))
        std::cout << ", by the TA1";
      else if (claim_status == "P" || claim_status == "X" || claim_status == "D") {
        const std::string reasons = Reasons(connection, control, claims.Field("ClaimNumber"));
        std::cout << ", by the notification" << (reasons.empty() ? "" : ": " + reasons);
      }
      std::cout << "\n";
    }
  }
}

}  // namespace

void AddSendReceiveCommands(CLI::App& app) {
  auto options = std::make_shared<SendReceiveOptions>();
  auto* command = app.add_subcommand(
      "send-receive", "Post the queued interchanges and apply the acknowledgements that come back");
  command->add_flag("--sync", options->sync, "Synchronize the reference data afterwards");
  AddMessageWindowOptions(*command, options->window);
  command->footer(
      "Prints how many interchanges were sent and the batches by status; progress and "
      "failures go to standard error.\n"
      "Exit status: 0 done, 1 a document or the receiving failed, 2 bad usage, 3 cancelled.");
  command->callback([options] { SendReceive(*options); });

  auto* status = app.add_subcommand(
      "status", "Show every batch and claim with its status and the acknowledgement that set it");
  status->callback([] { Status(); });
}

}  // namespace halcyralink
