// Generates and queues claim batches, as the claims application does.
#include <iostream>
#include <set>

#include "Commands.h"
#include "ExitCodes.h"
#include "Failure.h"
#include "Installation.h"
#include "InterruptGuard.h"
#include "MessageWindowChoice.h"
#include "Output.h"
#include "platform/AutomationError.h"
#include "platform/ErrorNumbers.h"
#include "platform/Wait.h"
#include "platform/database/Connection.h"
#include "x12utils/CUtils.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/UnjoinedClaims.h"
#include "x12utils/m837Data.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::x12utils;

namespace {

struct GenerateOptions {
  std::vector<long> batches;
  bool all_ready = false;
  MessageWindowOptions window;
};

struct Batch {
  long id;
  std::string number;
};

// What became of one batch.
struct Outcome {
  enum State { kNotGenerated, kQueued, kSkipped, kFailed } state = kNotGenerated;
  std::string control_number;
  std::string claims;
  std::string error;
};

std::string Name(const Batch& batch) {
  return (batch.number.empty() ? "batch" : "batch " + batch.number) + " (ID " +
         std::to_string(batch.id) + ")";
}

std::vector<Batch> SelectBatches(database::Connection& connection, const GenerateOptions& options) {
  std::vector<Batch> selected;
  if (options.all_ready) {
    database::Recordset rows = connection.OpenRecordset(
        "SELECT BatchID, BatchNumber FROM ClaimBatches WHERE Status = 'S' ORDER BY BatchID");
    for (; !rows.IsEOF(); rows.MoveNext())
      selected.push_back({std::stol(rows.Field("BatchID")), rows.Field("BatchNumber")});
    return selected;
  }
  // Named batches: each once, and all of them ready before any is generated.
  database::Statement lookup = connection.Prepare(
      "SELECT BatchNumber, Status, IIf(Status = 'S', 1, 0) AS Ready FROM ClaimBatches "
      "WHERE BatchID = ?");
  std::set<long> named;
  for (long id : options.batches) {
    if (!named.insert(id).second) continue;
    database::Recordset row = lookup.Open({id});
    if (row.IsEOF()) throw UserError("there is no batch " + std::to_string(id));
    if (row.Field("Ready") != "1")
      throw UserError("batch " + std::to_string(id) + " (" + row.Field("BatchNumber") +
                      ") is not ready to generate: its status is '" + row.Field("Status") +
                      "', not 'S'");
    selected.push_back({id, row.Field("BatchNumber")});
  }
  return selected;
}

std::shared_ptr<CUtils> StartTransmission() {
  auto transmission = CreateObjectAs<CUtils>(CUtils::kProgId);
  transmission->SetAppName("HalcyraLink");
  transmission->SetAppTitle("HalcyraLink");
  transmission->SetAppVersion(kProgramVersion);
  return transmission;
}

// What the queued batch got: its control number and the claims it carries.
void ReadQueued(database::Connection& connection, long id, Outcome& outcome) {
  database::Recordset batch = connection.OpenRecordset(
      "SELECT InterchangeControlNumber FROM ClaimBatches WHERE BatchID = ?", {id});
  outcome.control_number = batch.IsEOF() ? "" : batch.Field(0);
  database::Recordset claims = connection.OpenRecordset(
      "SELECT COUNT(*) FROM Claims WHERE BatchID = ? AND InterchangeControlNumber = ?",
      {id, outcome.control_number});
  outcome.claims = claims.Field(0);
}

// The error, and for an inconsistent batch the claims that do not join or, when all
// join, the claim the builder refused.
std::string Failure(database::Connection& connection, const Batch& batch,
                    const AutomationError& error, const CUtils& transmission) {
  std::string text = error.description().empty() ? error.what() : error.description();
  if (error.number() == kInconsistentBatch) {
    std::string detail;
    try {
      detail = m837Data::DescribeUnjoinedClaims(connection, batch.id);
    } catch (const std::exception&) {
      // The refused claim, if any, stands in.
    }
    if (detail.empty()) detail = transmission.RefusedClaim();
    if (!detail.empty()) text += " (" + detail + ")";
  }
  return text;
}

void Generate(const GenerateOptions& options) {
  if (options.batches.empty() && !options.all_ready)
    throw CLI::ValidationError("generate", "name batches with --batch, or use --all-ready");
  database::Connection lookups(ClaimsConnectionString());
  const std::vector<Batch> batches = SelectBatches(lookups, options);
  if (batches.empty()) {
    Note("no batch to generate");
    return;
  }

  InterruptGuard interrupts;
  std::vector<Outcome> outcomes(batches.size());
  bool cancelled = false;
  {
    auto window = UseMessageWindow(options.window);
    // The names are process-wide: set before the window opens, its title shows them.
    SetProcessAppTitle("HalcyraLink");
    std::shared_ptr<CUtils> transmission;
    long batch_count = 0;
    for (std::size_t i = 0; i < batches.size(); ++i) {
      const Batch& batch = batches[i];
      Outcome& outcome = outcomes[i];
      // A cancel (Ctrl+C, or the window's Cancel or Close) stops the run before the
      // next batch: no batch is started, and no window opened again, after it.
      DoEvents();
      if (InterruptGuard::Requested() || (transmission && transmission->Cancelled())) {
        cancelled = true;
        break;
      }
      if (!transmission) {
        transmission = StartTransmission();
        // Each transmission counts the batches it was started for.
        batch_count = static_cast<long>(batches.size() - i);
      }
      try {
        transmission->GenerateXMLX12(batch.id, batch.number, batch_count);
      } catch (const AutomationError& error) {
        // Listed as ready, then generated by another run: it is queued once, there.
        if (options.all_ready && error.number() == kBatchNotReady) {
          outcome = {Outcome::kSkipped, {}, {}, error.description()};
          continue;
        }
        outcome = {Outcome::kFailed, {}, {}, Failure(lookups, batch, error, *transmission)};
        // A failed batch may have closed the window, which cancels its transmission
        // (the close is heard at the next DoEvents): the batches after it get a
        // transmission of their own.
        DoEvents();
        if (transmission->Cancelled() && !InterruptGuard::Requested()) transmission.reset();
        continue;
      } catch (const std::exception& error) {
        outcome = {Outcome::kFailed, {}, {}, error.what()};
        continue;
      }
      if (transmission->Cancelled()) {
        cancelled = true;
        break;
      }
      outcome.state = Outcome::kQueued;
      ReadQueued(lookups, batch.id, outcome);
    }
    // Released here, before the results: the terminal window ends its progress line.
  }

  std::size_t queued = 0;
  std::string failed, not_generated, skipped;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const Outcome& outcome = outcomes[i];
    if (outcome.state == Outcome::kQueued) {
      ++queued;
      std::cout << "queued " << Name(batches[i]) << ": control number " << outcome.control_number
                << ", " << outcome.claims << " claim(s)\n";
    } else if (outcome.state == Outcome::kFailed) {
      ReportFailure(Name(batches[i]) + " failed: " + outcome.error);
      failed += (failed.empty() ? "" : ", ") + Name(batches[i]);
    } else if (outcome.state == Outcome::kSkipped) {
      Note(Name(batches[i]) + " skipped: " + OneLine(outcome.error));
      skipped += (skipped.empty() ? "" : ", ") + Name(batches[i]);
    } else {
      not_generated += (not_generated.empty() ? "" : ", ") + Name(batches[i]);
    }
  }
  std::cout.flush();
  const std::string summary =
      "queued " + std::to_string(queued) + " of " + std::to_string(batches.size()) + " batch(es)" +
      (skipped.empty() ? "" : "; skipped (generated by another run): " + skipped);
  if (cancelled)
    throw CommandExit{kExitCancelled, "cancelled: " + summary +
                                          "; not generated: " + not_generated +
                                          (failed.empty() ? "" : "; failed: " + failed)};
  if (!failed.empty()) throw CommandExit{kExitFailed, summary + "; failed: " + failed};
  Note(summary);
}

}  // namespace

void AddGenerateCommand(CLI::App& app) {
  auto options = std::make_shared<GenerateOptions>();
  auto* command =
      app.add_subcommand("generate", "Generate 837 interchanges for batches and queue them");
  auto* ids = command->add_option("--batch", options->batches, "Batch ID (repeat for several)");
  auto* all = command->add_flag("--all-ready", options->all_ready,
                                "Every batch whose claims are ready to generate");
  ids->excludes(all);
  AddMessageWindowOptions(*command, options->window);
  command->footer(
      "Prints one line per queued batch on standard output; progress and failures go to "
      "standard error. Ctrl+C stops after the batch in hand (a second one at once).\n"
      "Exit status: 0 all queued, 1 a batch failed, 2 bad usage, 3 cancelled.");
  ReportsWhatItDid(*command);
  command->callback([options] { Generate(*options); });
}

}  // namespace halcyralink
