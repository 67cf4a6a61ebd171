#include <iostream>
#include <memory>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/ProfileSettings.h"
#include "x12utils/UnjoinedClaims.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::x12utils;

namespace {

struct ShowBatchOptions {
  std::string database;
  std::string user = "halcyralink";
  long batch = 0;
  bool x12 = false;
};

// Builds the batch as a transmission would, with the settings of the installation
// folder (--home), only to look at it: the control number is the next one without
// advancing the counter, and nothing is queued or marked.
void ShowBatch(const ShowBatchOptions& options) {
  RequireInstallation();
  const std::string connection_string =
      options.database.empty() ? ClaimsConnectionString() : "Data Source=" + options.database;
  EnsureSettingsFile();

  m837Data::InterchangeProfile settings;
  settings.ConnectionString = connection_string;
  settings.SenderQualifier = DefaultIdentifierType();
  settings.SenderIdentifier = DefaultIdentifier();
  settings.ReceiverQualifier = CHIdentifierQual();
  settings.ReceiverIdentifier = CHIdentifier();
  settings.ApplicationSenderCode = DefaultApplicationID();
  settings.TakeControlNumber = [] { return InterchageControlNoIndex(false); };
  settings.Now = [] { return database::LocalNow(); };

  SetProcessAppName("halcyralink");
  SetProcessAppVersion(HALCYRALINK_VERSION);
  mX12Utils::LoadFieldCatalogue();
  m837Data::InterchangeContext context;
  mCreateFileFunctions::CreateX12Document(context.Document, options.user);
  std::string control_number;
  const X12SegmentDocument* built = nullptr;
  try {
    built = &m837Data::BuildInterchange(context, settings, options.batch, control_number);
  } catch (const AutomationError& error) {
    ReleaseSettingsFile();
    if (error.number() != kInconsistentBatch) throw;
    database::Connection connection(connection_string);
    throw UserError("Inconsistent batch " + std::to_string(options.batch) + ": " +
                    m837Data::DescribeUnjoinedClaims(connection, options.batch));
  }
  const auto& document = *built;
  ReleaseSettingsFile();
  if (options.x12)
    std::cout << X12TextFromDocument(document);
  else
    std::cout << document.Xml() << "\n";
}

}  // namespace

void AddShowBatchCommand(CLI::App& app) {
  auto options = std::make_shared<ShowBatchOptions>();
  auto* command = app.add_subcommand(
      "show-batch",
      "Print a batch's 837 interchange (segment document or X12) without queueing it");
  command->add_option("--database", options->database,
                      "Claims database file (default: the ConnectionString setting)");
  command->add_option("--batch", options->batch, "BatchID of the batch")->required();
  command->add_option("--user", options->user, "Account user name written into the document")
      ->capture_default_str();
  command->add_flag("--x12", options->x12, "Print X12 text instead of the segment document");
  command->callback([options] { ShowBatch(*options); });
}

}  // namespace halcyralink
