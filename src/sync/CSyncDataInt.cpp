#include "sync/CSyncDataInt.h"

#include <array>
#include <charconv>

#include "platform/Wait.h"
#include "sync/SyncTasks.h"

namespace halcyra::sync {
namespace {

struct Line {
  std::string text;
  std::int32_t position = 0;
};

// The shortest decimal text that reads back as the same number ("25", "12.5").
std::string DecimalText(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

// Receives the synchronizer's events and the window's cancel, and keeps the layout.
class CSyncDataInt::Listener : public CSyncDataEvents, public msgbox::CMsgBoxEvents {
 public:
  bool cancelled = false;
  std::shared_ptr<msgbox::_CMsgBox> window;
  std::array<Line, 2> headers;                    // by phase
  std::array<Line, kSyncTasks.size() * 2> tasks;  // task × 2 + phase

  void OnOverAllProgress(TASK_TYPE TaskTypeID, double Percent, bool& Cancel) override {
    platform::DoEvents();
    if (!cancelled) {
      const Line& header = headers[static_cast<std::size_t>(TaskTypeID)];
      window->AddMsg(header.text + DecimalText(Percent) + "%", msgbox::icqNone, header.position);
    }
    Cancel = cancelled;
  }

  void OnTaskProgress(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, double Percent,
                      bool& Cancel) override {
    platform::DoEvents();
    if (!cancelled) {
      const msgbox::IconQualifier icon = Percent == 0     ? msgbox::icqTime
                                         : Percent == 100 ? msgbox::icqOK
                                                          : msgbox::icqRun;
      window->ChangeProgressBar(Percent);
      Line& line = Task(TaskTypeID, TaskID);
      window->AddMsg(line.text, icon, line.position);
    }
    Cancel = cancelled;
  }

  void OnError(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, const std::string& ErrorMessage) override {
    Line& line = Task(TaskTypeID, TaskID);
    window->AddMsg(line.text, msgbox::icqStop, line.position);
    window->AddDetail(LanguageText("ES", language) + "\r\n" + ErrorMessage, msgbox::icqStop, true);
  }

  void CancelAction(std::int32_t /*Flag*/) override { cancelled = true; }

  Line& Task(TASK_TYPE phase, SYNC_TASKS task) {
    return tasks[static_cast<std::size_t>(task) * 2 + static_cast<std::size_t>(phase)];
  }

  APP_LANGUAGE language = LNG_ENGLISH;
};

CSyncDataInt::CSyncDataInt() : listener_(std::make_shared<Listener>()) {}

CSyncDataInt::~CSyncDataInt() = default;

bool CSyncDataInt::Cancelled() const {
  return listener_->cancelled;
}

bool CSyncDataInt::SyncAllData(bool blnSyncAll) {
  if (blnSyncAll) return Run(AllTasks(), true);
  return Run({ST_CH_SETTINGS, ST_ENTITIES, ST_MASTER_PROV}, true);
}

bool CSyncDataInt::SyncTasks(const std::vector<SYNC_TASKS>& tasks) {
  return Run(InCycleOrder(tasks), false);
}

bool CSyncDataInt::Run(const std::vector<SYNC_TASKS>& tasks, bool sync_all) {
  Listener& state = *listener_;
  state.language = language_;
  state.headers[TT_DOWNLOAD] = {LanguageText("DM", language_), 0};
  state.headers[TT_UPDATE] = {LanguageText("UM", language_), 0};

  msg_box_.reset();
  msg_box_ = platform::CreateObjectAs<msgbox::_CMsgBox>(msgbox::_CMsgBox::kProgId);
  msg_box_->SetEventHandler(listener_);
  state.window = msg_box_;
  msg_box_->Clear(false);
  msg_box_->EnableClose();
  msg_box_->SetManualProgressBar(true);

  for (TASK_TYPE phase : {TT_DOWNLOAD, TT_UPDATE}) {
    Line& header = state.headers[phase];
    header.position = msg_box_->AddMsg(header.text, msgbox::icqNone, 0);
    for (SYNC_TASKS task : tasks) {
      Line& line = state.Task(phase, task);
      line.text = LanguageText(TaskInfo(task).text_code, language_);
      line.position = msg_box_->AddMsg(line.text, msgbox::icqTime, 0);
    }
  }

  sync_.reset();
  sync_ = std::make_shared<CSyncData>();
  sync_->SetEventHandler(listener_);
  sync_->SetEnableEvents(true);
  if (sync_all) return sync_->SyncAllData(tasks.size() == kSyncTasks.size());
  return sync_->SyncTasks(tasks);
}

}  // namespace halcyra::sync
