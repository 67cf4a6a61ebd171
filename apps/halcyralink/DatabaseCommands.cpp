// Commands that create and look at the claims database of an installation.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <pugixml.hpp>

#include "ClaimStatuses.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Json.h"
#include "Output.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "demodata/DemoSettings.h"
#include "platform/PrivateFiles.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "x12utils/StoredControlNumber.h"
#include "x12utils/X12TextExport.h"

namespace halcyralink {

namespace fs = std::filesystem;
using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::settings;
using namespace halcyra::x12utils;

namespace {

struct CreateOptions {
  std::string path;
  std::string x12_version = "4010";
  DemoDataOptions data;
  bool replace = false;
};

void RemoveDatabaseFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ignored);
}

// The database is built under a temporary name beside its place and renamed into it
// only when complete, so a failure (a full disk, a bad option) leaves nothing behind
// and a replaced database stays whole until its successor is.
void CreateDatabase(const CreateOptions& options) {
  const std::string path = fs::absolute(options.path).lexically_normal().string();
  std::error_code error;
  if (fs::exists(path, error) && !options.replace)
    throw UserError("the database " + path + " already exists: add --replace to overwrite it");
  const bool created_home = PrepareHome();
  if (!fs::is_directory(fs::path(path).parent_path(), error)) {
    if (created_home) fs::remove(Home(), error);
    throw UserError("cannot create the database " + path + ": the folder " +
                    fs::path(path).parent_path().string() + " does not exist");
  }
  const std::string settings_file = Home() + "/Settings.tws";
  const bool had_settings = fs::exists(settings_file, error);

  const std::string building = path + ".new-" + std::to_string(getpid());
  RemoveDatabaseFiles(building);
  DemoDataSummary summary;
  CTWSettFile settings;
  try {
    summary = GenerateDemoDatabase(building, options.data);
    WriteInstallationSettings(settings, path, summary);
    // The journal files of a replaced database belong to it, not to its successor.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(path + suffix);
    // Whoever was let read the replaced database may read its successor, no one else.
    KeepFileAccess(path, building);
    fs::rename(building, path);
  } catch (...) {
    RemoveDatabaseFiles(building);
    if (!had_settings) fs::remove(settings_file, error);
    if (created_home) fs::remove(Home(), error);
    throw;
  }

  std::cout << "created " << path << ": " << summary.claims << " claims, " << summary.lines
            << " lines, " << summary.batch_ids.size() << " batches ready to generate\n"
            << "settings: " << settings.SettingsPath() << "\n";
}

// Read-only commands open the database only when the installation names one.
database::Connection OpenInstallationDatabase() {
  return database::Connection(ReadingConnectionString());
}

struct StatusCode {
  const char* letter;
  const char* meaning;
};
constexpr StatusCode kStatusCodes[] = {
    {"S", "ready to generate"},
    {"W", "generated and queued, waiting for the clearinghouse"},
    {"V", "acknowledged without errors"},
    {"X", "rejected"},
    {"P", "accepted and processed"},
    {"D", "rejected as a duplicate"},
};

struct ListOptions {
  std::vector<std::string> statuses;
  bool json = false;
};

std::string BatchObject(const BatchState& batch) {
  std::vector<json::Member> counts;
  std::vector<std::string> claims;
  int total = 0;
  for (const auto& [status, count] : batch.claim_counts) {
    counts.push_back(json::Number(status, std::to_string(count)));
    total += count;
  }
  for (const ClaimState& claim : batch.claims)
    claims.push_back(
        json::Object({json::Number("claimId", claim.id), json::Text("claimNumber", claim.number),
                      json::Text("status", claim.status)}));
  return json::Object(
      {json::Number("batchId", batch.id), json::Text("batchNumber", batch.number),
       json::Text("status", batch.status), json::Number("claims", std::to_string(total)),
       json::Text("controlNumber", batch.control_number),
       json::Raw("claimCounts", json::Object(counts)), json::Text("summary", ClaimSummary(batch)),
       json::Raw("claimStatuses", json::InlineArray(claims))});
}

void PrintBatchRow(const BatchState& batch) {
  int total = 0;
  for (const auto& [status, count] : batch.claim_counts) total += count;
  std::cout << std::setw(8) << batch.id << std::setw(14) << batch.number << std::setw(8)
            << batch.status << std::setw(8) << total << std::setw(16) << batch.control_number
            << ClaimSummary(batch) << "\n";
}

void ListBatches(const ListOptions& options) {
  for (const std::string& status : options.statuses) {
    bool known = false;
    for (const StatusCode& code : kStatusCodes) known = known || status == code.letter;
    if (!known)
      throw CLI::ValidationError("--status",
                                 "unknown status '" + status + "': use S, W, V, X, P or D");
  }
  database::Connection connection = OpenInstallationDatabase();
  std::vector<std::string> objects;
  if (!options.json)
    std::cout << std::left << std::setw(8) << "BatchID" << std::setw(14) << "Number" << std::setw(8)
              << "Status" << std::setw(8) << "Claims" << std::setw(16) << "Control number"
              << "Claims by status\n";
  for (const BatchState& batch : ReadBatchStates(connection, options.json)) {
    if (!options.statuses.empty() && std::find(options.statuses.begin(), options.statuses.end(),
                                               batch.status) == options.statuses.end())
      continue;
    if (options.json)
      objects.push_back(BatchObject(batch));
    else
      PrintBatchRow(batch);
  }
  if (options.json) {
    std::cout << json::Array(objects);
    return;
  }
  std::cout << "Status:";
  const char* separator = " ";
  for (const StatusCode& code : kStatusCodes) {
    std::cout << separator << code.letter << " " << code.meaning;
    separator = ", ";
  }
  std::cout << "\n";
}

void ListOutbox(bool as_json) {
  database::Connection connection = OpenInstallationDatabase();
  // A listing never loads whole bodies: the size is the engine's own (a body is stored
  // as bytes), the control number is read from where the interchange starts, and the
  // claims are those marked with it.
  database::Recordset rows = connection.OpenRecordset(
      "SELECT MsgID, DocNo, CreationDate, Errors, length(Body) AS BodySize FROM Outbox "
      "ORDER BY MsgID");
  database::Statement claim_count =
      connection.Prepare("SELECT COUNT(*) FROM Claims WHERE InterchangeControlNumber = ?");
  const auto control_number = [&connection](const std::string& msg_id) {
    return StoredControlNumber(connection, "Outbox", std::stoll(msg_id));
  };
  std::vector<std::string> objects;
  if (!as_json)
    std::cout << std::left << std::setw(7) << "MsgID" << std::setw(16) << "Control number"
              << std::setw(14) << "Batch" << std::setw(8) << "Claims" << std::setw(22) << "Created"
              << std::setw(8) << "Errors"
              << "Body\n";
  int count = 0;
  for (; !rows.IsEOF(); rows.MoveNext(), ++count) {
    const std::string number = control_number(rows.Field("MsgID"));
    const std::string claims = number.empty() ? "0" : claim_count.Open({number}).Field(0);
    if (as_json) {
      objects.push_back(json::Object(
          {json::Number("msgId", rows.Field("MsgID")), json::Text("controlNumber", number),
           json::Text("batchNumber", rows.Field("DocNo")), json::Number("claims", claims),
           json::Text("created", rows.Field("CreationDate")),
           json::Number("errors", rows.Field("Errors")),
           json::Number("bodySize", rows.Field("BodySize"))}));
      continue;
    }
    std::cout << std::setw(7) << rows.Field("MsgID") << std::setw(16) << number << std::setw(14)
              << rows.Field("DocNo") << std::setw(8) << claims << std::setw(22)
              << rows.Field("CreationDate") << std::setw(8) << rows.Field("Errors")
              << rows.Field("BodySize") << "\n";
  }
  if (as_json)
    std::cout << json::Array(objects);
  else
    std::cout << count << " document(s) queued\n";
}

// One queued document, as the segment document or as X12 text.
void ShowOutboxDocument(long id, bool as_x12) {
  database::Connection connection = OpenInstallationDatabase();
  database::Recordset row =
      connection.OpenRecordset("SELECT Body FROM Outbox WHERE MsgID = ?", {id});
  if (row.IsEOF()) throw UserError("there is no outbox document " + std::to_string(id));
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
  create->add_flag("--invalid-shapes", options->data.invalid_shapes,
                   "Add claims a payer rejects on purpose (lines without procedure code)");
  create->add_flag("--replace", options->replace, "Replace the file when it exists");
  create->add_flag("--rejections", options->data.rejections,
                   "Include claims the clearinghouse rejects: wrong totals and a claim number "
                   "used twice");
  create
      ->add_option("--x12-version", options->x12_version,
                   "The 837 guide the installation bills in (4010 or 5010)")
      ->capture_default_str()
      ->check(CLI::IsMember(X12VersionValues()));
  ReportsWhatItDid(*create);
  create->callback([options] {
    options->data.x12_version = X12VersionOfValue(options->x12_version);
    CreateDatabase(*options);
  });

  auto list = std::make_shared<ListOptions>();
  auto* batches = app.add_subcommand("batches", "List the claim batches with their statuses");
  batches->add_option("--status", list->statuses,
                      "Only batches in this status (repeat for several): S ready to generate, "
                      "W waiting for the clearinghouse, V acknowledged, X rejected, "
                      "P accepted, D duplicate");
  batches->add_flag("--json", list->json, "Print a JSON array instead of the table");
  batches->callback([list] { ListBatches(*list); });

  auto* outbox = app.add_subcommand("outbox", "List the interchanges queued for the clearinghouse");
  auto show = std::make_shared<long>(0);
  auto x12 = std::make_shared<bool>(false);
  auto as_json = std::make_shared<bool>(false);
  outbox->add_option("--show", *show, "Print the queued document with this MsgID");
  outbox->add_flag("--x12", *x12, "With --show: print it as X12 text");
  outbox->add_flag("--json", *as_json, "Print a JSON array instead of the table");
  outbox->callback([show, x12, as_json] {
    if (*show != 0)
      ShowOutboxDocument(*show, *x12);
    else
      ListOutbox(*as_json);
  });
}

}  // namespace halcyralink
