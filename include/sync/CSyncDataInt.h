#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbox/MsgBoxInterface.h"
#include "platform/ComponentRegistry.h"
#include "sync/CSyncData.h"
#include "sync/LanguageTexts.h"

namespace halcyra::sync {

// A full synchronization in front of the user: one line per phase and per task in the
// shared status window, progress and errors of CSyncData shown as icons, texts and
// the progress bar, and a cancel from the window honoured at the next progress event.
// Texts in English or Spanish.
//
// Ownership: each SyncAllData creates a new window object and a new CSyncData and
// releases the previous ones; the window itself stays open for the caller to close.
// Not thread-safe: everything runs on the caller's thread.
class CSyncDataInt : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QVClaimSyncProf.CSyncDataInt";

  CSyncDataInt();
  ~CSyncDataInt() override;
  CSyncDataInt(const CSyncDataInt&) = delete;
  CSyncDataInt& operator=(const CSyncDataInt&) = delete;

  APP_LANGUAGE Language() const { return language_; }
  void SetLanguage(APP_LANGUAGE value) { language_ = value; }

  // Lays out the window and runs CSyncData::SyncAllData with events.
  bool SyncAllData(bool blnSyncAll = true);
  // The same for the listed tasks only (CSyncData::SyncTasks).
  bool SyncTasks(const std::vector<SYNC_TASKS>& tasks);

  // Set by the window's cancel and never cleared: every later run stops at once.
  bool Cancelled() const;

  class Listener;

 private:
  bool Run(const std::vector<SYNC_TASKS>& tasks, bool sync_all);

  APP_LANGUAGE language_ = LNG_ENGLISH;
  std::shared_ptr<Listener> listener_;
  std::shared_ptr<msgbox::_CMsgBox> msg_box_;
  std::shared_ptr<CSyncData> sync_;
};

}  // namespace halcyra::sync
