// Requests, downloads and the synchronization cycle of CSyncData.
#include "sync/CSyncData.h"

#include <pugixml.hpp>

#include "connector/ClearinghouseSession.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/database/JetDate.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"
#include "sync/ApplyContext.h"
#include "sync/SyncTasks.h"

namespace halcyra::sync {
namespace {

constexpr const char* kRequestSource = "SendRequest";
// A server's failure page can be large; the message keeps its beginning.
constexpr std::size_t kReplyShown = 2000;

std::string Shown(const std::string& text) {
  return text.size() <= kReplyShown ? text : text.substr(0, kReplyShown) + "...";
}

}  // namespace

struct CSyncData::Cycle {
  std::vector<SYNC_TASKS> tasks;  // in the order of the cycle
  std::vector<double> percents;   // overall progress after each task, per phase
  bool complete = false;          // every task: the end time becomes sLastSyncDate
};

CSyncData::CSyncData() {
  try {
    last_sync_date_ = settings::CTWSettFile().GetTWSetting(settings::key::kLastSyncDate);
  } catch (const platform::AutomationError&) {
    last_sync_date_ = kFirstSyncDate;
  }
}

CSyncData::~CSyncData() = default;

long CSyncData::RequestID(SYNC_TASKS task) {
  return static_cast<long>(task) + 1;
}

std::string CSyncData::TaskFile(SYNC_TASKS task) {
  return platform::ComponentFolder() + "/Sync" + std::to_string(RequestID(task)) + ".xml";
}

void CSyncData::TaskProgress(TASK_TYPE type, SYNC_TASKS task, double percent, bool& cancel) {
  if (auto handler = handler_.lock()) handler->OnTaskProgress(type, task, percent, cancel);
}

void CSyncData::OverAllProgress(TASK_TYPE type, double percent, bool& cancel) {
  if (auto handler = handler_.lock()) handler->OnOverAllProgress(type, percent, cancel);
}

void CSyncData::Error(TASK_TYPE type, SYNC_TASKS task, const std::string& message) {
  if (auto handler = handler_.lock()) handler->OnError(type, task, message);
}

std::string CSyncData::LastUpdateFor(SYNC_TASKS task) {
  if (!IsCodeTask(task)) return last_sync_date_;
  try {
    if (CodeTableEmpty(Database(), task)) return kFirstSyncDate;
  } catch (const platform::AutomationError&) {
    // No database to look at: its apply reports why.
  }
  return last_sync_date_;
}

std::string CSyncData::SendSyncRequest(long request_id, const std::string& last_update) {
  pugi::xml_document document;
  document.load_string("<Req/>");
  pugi::xml_node root = document.document_element();
  root.append_attribute("RequestID").set_value(std::to_string(request_id).c_str());
  root.append_attribute("LastUpdate").set_value(last_update.c_str());

  connector::ClearinghouseSession session;
  const std::string private_brand =
      settings::CTWSettFile().GetTWSetting(settings::key::kPrivateBrand);
  login_user_ = session.Settings().UserName();
  login_password_ = session.Settings().Password();
  has_requested_ = true;
  root.append_attribute("UN").set_value(login_user_.c_str());
  root.append_attribute("PB").set_value(private_brand.c_str());

  std::string body;
  if (!session.Post(kPagePath, document, body))
    throw platform::AutomationError(
        platform::kSyncRequestFailed, kRequestSource,
        std::string(platform::kSyncRequestFailed.text) + "\r\n" + Shown(body));

  const connector::ServerReply reply(body);
  if (!reply.Root())
    throw platform::AutomationError(
        platform::kInvalidSyncReply, kRequestSource,
        std::string(platform::kInvalidSyncReply.text) + "\r\n" + Shown(body));
  // A refusal must not pass for data: applied, it would look like "nothing changed".
  const connector::ServerReplyStatus status = reply.Status();
  if (!status.success)
    throw platform::AutomationError(platform::kSyncRequestRefused, kRequestSource,
                                    std::string(platform::kSyncRequestRefused.text) +
                                        "\r\nErrorCode: " + status.code +
                                        ", ErrorDescription: " + status.description);
  return body;
}

std::string CSyncData::Download(SYNC_TASKS task) {
  std::string result = "False";
  try {
    if (enable_events_) {
      bool cancel = false;
      TaskProgress(TT_DOWNLOAD, task, 0, cancel);
      if (cancel) return result;
    }
    const std::string reply = SendSyncRequest(RequestID(task), LastUpdateFor(task));
    // Replaced whole or not at all: a full disk never leaves half a file to apply.
    platform::ReplaceFileAtomically(TaskFile(task), reply);
    result = TaskFile(task);
    if (enable_events_) {
      bool ignored = false;
      TaskProgress(TT_DOWNLOAD, task, 100, ignored);
    }
  } catch (const platform::AutomationError& error) {
    if (!enable_events_) throw;
    Error(TT_DOWNLOAD, task, error.description());
  }
  return result;
}

std::string CSyncData::SyncICD9Codes() {
  return Download(ST_ICD9);
}
std::string CSyncData::SyncProcedureCodes() {
  return Download(ST_PROC_CODES);
}
std::string CSyncData::SyncEntities() {
  return Download(ST_ENTITIES);
}
std::string CSyncData::SyncMasterProviders() {
  return Download(ST_MASTER_PROV);
}
std::string CSyncData::SyncCHSettings() {
  return Download(ST_CH_SETTINGS);
}

bool CSyncData::RunCycle(const Cycle& cycle) {
  TASK_TYPE phase = TT_DOWNLOAD;
  SYNC_TASKS task = cycle.tasks.empty() ? ST_CH_SETTINGS : cycle.tasks.front();
  bool cancel = false;
  auto overall = [&](TASK_TYPE type, double percent) {
    if (enable_events_) OverAllProgress(type, percent, cancel);
    return !cancel;
  };
  try {
    if (!overall(TT_DOWNLOAD, 0)) return false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < cycle.tasks.size(); ++i) {
      task = cycle.tasks[i];
      files.push_back(Download(task));
      if (!overall(TT_DOWNLOAD, cycle.percents[i])) return false;
    }
    phase = TT_UPDATE;
    task = cycle.tasks.empty() ? ST_CH_SETTINGS : cycle.tasks.front();
    if (!overall(TT_UPDATE, 0)) return false;
    for (std::size_t i = 0; i < cycle.tasks.size(); ++i) {
      task = cycle.tasks[i];
      if (!Apply(task, files[i])) return false;
      if (!overall(TT_UPDATE, cycle.percents[i])) return false;
    }
    if (cycle.complete)
      settings::CTWSettFile().SetTWSetting(
          settings::key::kLastSyncDate,
          platform::database::StorageText(platform::database::LocalNow()));
    return true;
  } catch (const platform::AutomationError& error) {
    if (!enable_events_) throw;
    Error(phase, task, error.description());
    return false;
  }
}

bool CSyncData::SyncAllData(bool blnSyncAll) {
  Cycle cycle;
  if (blnSyncAll) {
    for (const SyncTaskInfo& info : kSyncTasks) {
      cycle.tasks.push_back(info.task);
      cycle.percents.push_back(info.full_cycle_percent);
    }
    cycle.complete = true;
  } else {
    cycle.tasks = {ST_CH_SETTINGS, ST_ENTITIES, ST_MASTER_PROV};
    cycle.percents = {25, 50, 100};
  }
  return RunCycle(cycle);
}

bool CSyncData::SyncTasks(const std::vector<SYNC_TASKS>& tasks) {
  Cycle cycle;
  cycle.tasks = InCycleOrder(tasks);
  // Equal steps; the last is 100 exactly (100 * n / n loses nothing).
  const auto count = static_cast<double>(cycle.tasks.size());
  for (std::size_t i = 1; i <= cycle.tasks.size(); ++i)
    cycle.percents.push_back(100.0 * static_cast<double>(i) / count);
  if (cycle.tasks.size() == kSyncTasks.size()) return SyncAllData(true);
  return RunCycle(cycle);
}

}  // namespace halcyra::sync
