// Generates and queues claim batches, as the claims application does.
#include <iostream>

#include "Commands.h"
#include "MessageWindowChoice.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "x12utils/CUtils.h"
#include "x12utils/ProcessAppInfo.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::settings;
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

std::vector<Batch> SelectBatches(const GenerateOptions& options) {
  CTWSettFile settings;
  database::Connection connection(settings.GetTWSetting("ConnectionString"));
  std::vector<Batch> selected;
  if (options.all_ready) {
    database::Recordset rows = connection.OpenRecordset(
        "SELECT BatchID, BatchNumber FROM ClaimBatches WHERE Status = 'S' ORDER BY BatchID");
    for (; !rows.IsEOF(); rows.MoveNext())
      selected.push_back({std::stol(rows.Field("BatchID")), rows.Field("BatchNumber")});
    return selected;
  }
  database::Statement lookup =
      connection.Prepare("SELECT BatchNumber FROM ClaimBatches WHERE BatchID = ?");
  for (long id : options.batches) {
    database::Recordset row = lookup.Open({id});
    if (row.IsEOF()) throw std::runtime_error("there is no batch " + std::to_string(id));
    selected.push_back({id, row.Field("BatchNumber")});
  }
  return selected;
}

void Generate(const GenerateOptions& options) {
  if (options.batches.empty() && !options.all_ready)
    throw CLI::ValidationError("generate", "name batches with --batch, or use --all-ready");
  const std::vector<Batch> batches = SelectBatches(options);
  if (batches.empty()) {
    std::cout << "no batch to generate\n";
    return;
  }
  UseMessageWindow(options.window);
  // The names are process-wide: set before the window opens, its title shows them.
  SetProcessAppTitle("HalcyraLink");
  auto transmission = CreateObjectAs<CUtils>(CUtils::kProgId);
  transmission->SetAppName("HalcyraLink");
  transmission->SetAppTitle("HalcyraLink");
  transmission->SetAppVersion(kProgramVersion);
  const long count = static_cast<long>(batches.size());
  for (const Batch& batch : batches) {
    transmission->GenerateXMLX12(batch.id, batch.number, count);
    if (transmission->Cancelled()) {
      std::cout << "cancelled\n";
      return;
    }
  }
  std::cout << "queued " << count << " batch(es)\n";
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
  command->callback([options] { Generate(*options); });
}

}  // namespace halcyralink
