#include "setup/upgrade/DatabaseUpgrade.h"

#include "platform/OsServices.h"
#include "platform/Text.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/Transaction.h"
#include "setup/upgrade/ClaimReportQuery.h"
#include "setup/upgrade/DMERCFormsImport.h"
#include "setup/upgrade/SchemaSteps.h"

namespace halcyra::setup::upgrade {
namespace {

using platform::AutomationError;

// LocalAppData's Linux counterpart, as the settings file resolves it.
std::string LocalAppDataFolder() {
  for (const char* name : {"LocalAppData", "XDG_DATA_HOME"}) {
    std::string value = platform::GetEnvironment(name);
    if (!value.empty()) return value;
  }
  return platform::GetEnvironment("HOME") + "/.local/share";
}

// A failure that is no automation error (a file system error), kept all the same.
AutomationError Unexpected(const std::string& operation, const std::exception& error) {
  return AutomationError(platform::kDatabaseError.number,
                         std::string(platform::database::kErrorSource) + "->" + operation,
                         error.what());
}

// Whether the probe's query runs, i.e. the step's change is there already.
bool ProbeSucceeds(platform::database::Connection& connection, const std::string& probe) {
  try {
    auto rows = connection.OpenRecordset(probe);
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

}  // namespace

DatabaseUpgrade::DatabaseUpgrade() = default;
DatabaseUpgrade::~DatabaseUpgrade() = default;

void DatabaseUpgrade::OpenDatabase(const std::string& connection_string,
                                   const std::string& settings_path) {
  try {
    connection_.Close();
    connection_.Open(connection_string);
    // A settings file found in the VirtualStore copy means the programs ran with
    // their folder mirrored there: the database they used is the mirrored one.
    if (platform::AsciiLowerCase(settings_path).find("/virtualstore/") == std::string::npos) return;
    const std::string data_source = connection_.DataSource();
    const std::string absolute = std::filesystem::absolute(data_source).lexically_normal().string();
    const std::string mirrored = LocalAppDataFolder() + "/VirtualStore" + absolute;
    std::error_code missing;
    if (!std::filesystem::is_regular_file(mirrored, missing)) return;
    std::string changed = connection_string;
    const auto at = changed.find(data_source);
    if (at == std::string::npos)
      changed = "Data Source=" + mirrored;
    else
      changed.replace(at, data_source.size(), mirrored);
    connection_.Close();
    connection_.Open(changed);
  } catch (AutomationError& error) {
    SetPendingError(std::move(error.AppendSource("OpenDatabase")));
  } catch (const std::exception& error) {
    SetPendingError(Unexpected("OpenDatabase", error));
  }
}

void DatabaseUpgrade::UpgradeSchema() {
  if (ErrorPending()) return;
  if (!connection_.IsOpen()) {
    SetPendingError(
        AutomationError(platform::kDatabaseError.number,
                        std::string(platform::database::kErrorSource) + "->UpgradeSchema",
                        "The claims database is not open"));
    return;
  }
  for (const auto& step : upgrade::SchemaSteps()) {
    if (!step.probe.empty() && ProbeSucceeds(connection_, step.probe)) continue;
    try {
      // The whole step or nothing of it.
      platform::database::Transaction transaction(connection_);
      step.apply(connection_);
      transaction.Commit();
    } catch (AutomationError& error) {
      error.AppendSource("UpgradeSchema");
      error.AppendLine(std::to_string(step.number));
      SetPendingError(std::move(error));
      return;
    } catch (const std::exception& error) {
      SetPendingError(
          std::move(Unexpected("UpgradeSchema", error).AppendLine(std::to_string(step.number))));
      return;
    }
  }
}

void DatabaseUpgrade::CreateStoredQuery() {
  // Its failure is not the upgrade's: the query stays as it was.
  try {
    upgrade::RecreateClaimReportQuery(connection_);
  } catch (const std::exception&) {
  }
}

void DatabaseUpgrade::ImportDMERCForms(const std::filesystem::path& forms_file) {
  try {
    std::error_code missing;
    if (!std::filesystem::is_regular_file(forms_file, missing)) return;
    upgrade::ImportDMERCFormsFile(connection_, forms_file);
  } catch (AutomationError& error) {
    SetPendingError(std::move(error.AppendSource("ImportDMERCForms")));
  } catch (const std::exception& error) {
    SetPendingError(Unexpected("ImportDMERCForms", error));
  }
}

void DatabaseUpgrade::Close() {
  connection_.Close();
}

bool DatabaseUpgrade::ErrorPending() const {
  return pending_error_.has_value();
}

const std::optional<AutomationError>& DatabaseUpgrade::PendingError() const {
  return pending_error_;
}

void DatabaseUpgrade::SetPendingError(AutomationError error) {
  if (!pending_error_) pending_error_ = std::move(error);
}

platform::database::Connection& DatabaseUpgrade::Database() {
  return connection_;
}

}  // namespace halcyra::setup::upgrade
