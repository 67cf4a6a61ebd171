// Commands that create and look at the claims database of an installation.
#include <filesystem>
#include <iomanip>
#include <iostream>

#include "Commands.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "demodata/DemoSettings.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "x12utils/X12TextExport.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::settings;
using namespace halcyra::x12utils;

namespace {

struct CreateOptions {
  std::string path;
  DemoDataOptions data;
  bool replace = false;
};

// Creates the database and points the installation's settings at it.
void CreateDatabase(const CreateOptions& options) {
  if (options.replace)
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(options.path + suffix);
  const auto summary = GenerateDemoDatabase(options.path, options.data);

  CTWSettFile settings;
  WriteInstallationSettings(settings, options.path, summary);

  std::cout << "created " << options.path << ": " << summary.claims << " claims, " << summary.lines
            << " lines, " << summary.batch_ids.size() << " batches ready to generate\n"
            << "settings: " << settings.SettingsPath() << "\n";
}

database::Connection OpenInstallationDatabase() {
  CTWSettFile settings;
  return database::Connection(settings.GetTWSetting("ConnectionString"));
}

void ListBatches() {
  database::Connection connection = OpenInstallationDatabase();
  database::Recordset batches = connection.OpenRecordset(
      "SELECT B.BatchID, B.BatchNumber, B.Status, B.InterchangeControlNumber, "
      "(SELECT COUNT(*) FROM Claims C WHERE C.BatchID = B.BatchID) AS ClaimCount "
      "FROM ClaimBatches B ORDER BY B.BatchID");
  std::cout << std::left << std::setw(8) << "BatchID" << std::setw(14) << "Number" << std::setw(8)
            << "Status" << std::setw(8) << "Claims"
            << "Control number\n";
  for (; !batches.IsEOF(); batches.MoveNext())
    std::cout << std::setw(8) << batches.Field("BatchID") << std::setw(14)
              << batches.Field("BatchNumber") << std::setw(8) << batches.Field("Status")
              << std::setw(8) << batches.Field("ClaimCount")
              << batches.Field("InterchangeControlNumber") << "\n";
}

void ListOutbox() {
  database::Connection connection = OpenInstallationDatabase();
  database::Recordset rows = connection.OpenRecordset(
      "SELECT MsgID, Username, DocNo, DocID, CreationDate, Errors, Len(Body) AS BodySize "
      "FROM Outbox ORDER BY MsgID");
  std::cout << std::left << std::setw(7) << "MsgID" << std::setw(14) << "DocNo" << std::setw(22)
            << "Created" << std::setw(8) << "Errors"
            << "Body\n";
  int count = 0;
  for (; !rows.IsEOF(); rows.MoveNext(), ++count)
    std::cout << std::setw(7) << rows.Field("MsgID") << std::setw(14) << rows.Field("DocNo")
              << std::setw(22) << rows.Field("CreationDate") << std::setw(8) << rows.Field("Errors")
              << rows.Field("BodySize") << " characters\n";
  std::cout << count << " document(s) queued\n";
}

// One queued document, as the segment document or as X12 text.
void ShowOutboxDocument(long id, bool as_x12) {
  database::Connection connection = OpenInstallationDatabase();
  database::Recordset row =
      connection.OpenRecordset("SELECT Body FROM Outbox WHERE MsgID = ?", {id});
  if (row.IsEOF()) throw std::runtime_error("there is no outbox document " + std::to_string(id));
  const std::string body = row.Field("Body");
  std::cout << (as_x12 ? X12TextFromXml(body) : body + "\n");
}

}  // namespace

void AddDatabaseCommands(CLI::App& app) {
  auto options = std::make_shared<CreateOptions>();
  auto* create = app.add_subcommand(
      "create-database",
      "Create a claims database with demo data and use it for this installation");
  create->add_option("--database", options->path, "Database file to create")->required();
  create->add_option("--seed", options->data.seed, "Seed of the generator")->capture_default_str();
  create->add_option("--claims", options->data.claims, "Number of claims")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  create->add_option("--claims-per-batch", options->data.claims_per_batch, "Claims in each batch")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  create->add_flag("--replace", options->replace, "Replace the file when it exists");
  create->callback([options] { CreateDatabase(*options); });

  app.add_subcommand("batches", "List the claim batches with their statuses")
      ->callback(ListBatches);
  auto* outbox = app.add_subcommand("outbox", "List the interchanges queued for the clearinghouse");
  auto show = std::make_shared<long>(0);
  auto x12 = std::make_shared<bool>(false);
  outbox->add_option("--show", *show, "Print the queued document with this MsgID");
  outbox->add_flag("--x12", *x12, "With --show: print it as X12 text");
  outbox->callback([show, x12] {
    if (*show != 0)
      ShowOutboxDocument(*show, *x12);
    else
      ListOutbox();
  });
}

}  // namespace halcyralink
