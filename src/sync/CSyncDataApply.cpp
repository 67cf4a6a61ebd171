// The apply operations of CSyncData: the frame every task shares.
#include <cerrno>
#include <cstdio>

#include "connector/CSettings.h"
#include "platform/FileIo.h"
#include "platform/database/JetDate.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"
#include "sync/ApplyContext.h"
#include "sync/CSyncData.h"
#include "sync/SyncFile.h"
#include "sync/SyncTasks.h"

namespace halcyra::sync {
namespace {

const char* OperationName(SYNC_TASKS task) {
  return TaskInfo(task).operation;
}

}  // namespace

platform::database::Connection& CSyncData::Database() {
  if (!connection_.IsOpen()) {
    const std::string connection_string =
        settings::CTWSettFile().GetTWSetting(settings::key::kConnectionString);
    platform::database::Connection opened(connection_string);
    connection_ = std::move(opened);
  }
  return connection_;
}

void CSyncData::EnsureLoginAccount() {
  if (has_requested_) return;
  // No request yet: the account the next request would use, not an empty one.
  const auto account =
      platform::CreateObjectAs<connector::CSettings>(connector::CSettings::kProgId);
  login_user_ = account->UserName();
  login_password_ = account->Password();
}

bool CSyncData::Apply(SYNC_TASKS task, const std::string& FileName) {
  try {
    if (task != ST_CH_SETTINGS) Database();
    SyncFile file;
    if (!file.Load(FileName)) {
      Download(task);
      // Whatever this load gives: a file that is still missing fails below.
      file.Load(TaskFile(task));
    }
    const std::size_t n = file.RecordCount();
    if (n == 0) {
      // Raised whatever EnableEvents says; its Cancel is not looked at.
      bool ignored = false;
      TaskProgress(TT_UPDATE, task, 100, ignored);
    } else if (!ApplyRecords(task, file)) {
      return false;
    }
    if (std::remove(file.Path().c_str()) != 0 && errno != ENOENT)
      platform::RaiseFileError(errno, OperationName(task), file.Path());
    return true;
  } catch (const platform::AutomationError& error) {
    if (!enable_events_) throw;
    Error(TT_UPDATE, task, error.description());
    return false;
  }
}

bool CSyncData::ApplyRecords(SYNC_TASKS task, const SyncFile& file) {
  settings::CTWSettFile settings;
  ApplyContext context;
  context.connection = task == ST_CH_SETTINGS ? nullptr : &connection_;
  context.settings = &settings;
  context.source = OperationName(task);
  context.now = platform::database::StorageText(platform::database::LocalNow());
  context.progress = [this, task](double percent, bool& cancel) {
    if (enable_events_) TaskProgress(TT_UPDATE, task, percent, cancel);
  };
  const pugi::xml_node root = file.Root();
  switch (task) {
    case ST_ICD9:
    case ST_ICD10:
    case ST_PROC_CODES:
      return ApplyCodeRecords(context, task, root, file.RecordCount());
    case ST_ENTITIES:
      EnsureLoginAccount();
      context.login_user = login_user_;
      context.login_password = login_password_;
      return ApplyEntityRecords(context, root, file.RecordCount());
    case ST_MASTER_PROV:
      return ApplyMasterProviderRecords(context, root, file.RecordCount());
    case ST_CH_SETTINGS:
      break;
  }
  return ApplyCHSettingRecords(context, root);
}

bool CSyncData::ApplySyncICD9Codes(const std::string& FileName) {
  return Apply(ST_ICD9, FileName);
}
bool CSyncData::ApplySyncProcedureCodes(const std::string& FileName) {
  return Apply(ST_PROC_CODES, FileName);
}
bool CSyncData::ApplySyncEntities(const std::string& FileName) {
  return Apply(ST_ENTITIES, FileName);
}
bool CSyncData::ApplySyncMasterProviders(const std::string& FileName) {
  return Apply(ST_MASTER_PROV, FileName);
}
bool CSyncData::ApplySyncCHSettings(const std::string& FileName) {
  return Apply(ST_CH_SETTINGS, FileName);
}

}  // namespace halcyra::sync
