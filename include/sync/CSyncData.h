#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/database/Connection.h"

namespace halcyra::sync {

class SyncFile;

// The kinds of reference data (sync/SyncTasks.h names them and orders the cycle).
enum SYNC_TASKS : std::int32_t {
  ST_ICD9 = 0,
  ST_PROC_CODES = 1,
  ST_ENTITIES = 2,
  ST_MASTER_PROV = 3,
  ST_CH_SETTINGS = 4,
  ST_ICD10 = 5,
};

enum TASK_TYPE : std::int32_t {
  TT_DOWNLOAD = 0,
  TT_UPDATE = 1,
};

// Events of CSyncData, raised synchronously on the caller's thread. A listener stops
// the running operation by setting Cancel.
class CSyncDataEvents {
 public:
  virtual ~CSyncDataEvents() = default;
  virtual void OnTaskProgress(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, double Percent,
                              bool& Cancel) = 0;
  virtual void OnOverAllProgress(TASK_TYPE TaskTypeID, double Percent, bool& Cancel) = 0;
  virtual void OnError(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID,
                       const std::string& ErrorMessage) = 0;
};

// Keeps the practice's reference data in step with the clearinghouse: downloads each
// kind of data (Sync1.xml ... Sync6.xml in the component folder) and applies it to the
// claims database or the settings file.
//
// Ownership: the object owns its database connection (opened by the first apply that
// needs it, kept for the object's life); the listener is held weakly. Not thread-safe:
// one thread drives an object, and events arrive on that thread.
//
// Applying is transactional per operation: the rows of one file are written in one
// transaction that is committed before an error is reported or a cancel returns, so
// the records applied before stay and a crash leaves the database as it was. The code
// tables are brought to the file's content: a record updates or adds its code, and
// codes the file lacks go only once the whole file has been applied. A code table that
// is empty asks for everything, whatever sLastSyncDate says: a table the database
// upgrade has just added would otherwise wait for the server's next change.
//
// Error numbers (platform/ErrorNumbers.h; source "SendRequest" for the first three):
//   kSyncRequestFailed   "Error Sending Syncrhonization Request", CRLF, broker text
//   kInvalidSyncReply    "Invalid Server Response", CRLF, the reply text
//   kSyncRequestRefused  "Synchronization Request Refused", CRLF, "ErrorCode: EC,
//                        ErrorDescription: ED" (a reply whose root EC is not 0 as a number)
//   kInvalidSyncFile     "Invalid Synchronization File", CRLF, path and parser error
// A record without an attribute it needs fails with 91 (object not set), a number or
// yes/no value that does not convert with 13 (type mismatch), both naming the record.
class CSyncData : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QVClaimSyncProf.CSyncData";
  static constexpr const char* kPagePath = "/qvlhipaaeng/QVClaimSyncProf.asp";
  static constexpr const char* kFirstSyncDate = "2001-01-01 00:00:00";

  // Reads sLastSyncDate once (kFirstSyncDate when it cannot be read).
  CSyncData();
  ~CSyncData() override;
  CSyncData(const CSyncData&) = delete;
  CSyncData& operator=(const CSyncData&) = delete;

  bool EnableEvents() const { return enable_events_; }
  void SetEnableEvents(bool value) { enable_events_ = value; }
  void SetEventHandler(std::weak_ptr<CSyncDataEvents> handler) { handler_ = std::move(handler); }

  // Downloads settings, entities and master providers (and with blnSyncAll the code
  // tables), then applies them in the same order. A cycle of every task that ends
  // writes its end time to sLastSyncDate.
  bool SyncAllData(bool blnSyncAll = true);
  // The same cycle for the listed tasks only (in the cycle's order); overall progress
  // moves in equal steps. sLastSyncDate is left alone unless every task is listed.
  bool SyncTasks(const std::vector<SYNC_TASKS>& tasks);

  // Each returns the saved file's path, or "False" when skipped or failed with events.
  std::string SyncICD9Codes();
  std::string SyncProcedureCodes();
  std::string SyncEntities();
  std::string SyncMasterProviders();
  std::string SyncCHSettings();

  // Each returns true when the file was applied and deleted. An empty FileName, or one
  // that does not load, downloads the task again and applies its default file.
  bool ApplySyncICD9Codes(const std::string& FileName = "");
  bool ApplySyncProcedureCodes(const std::string& FileName = "");
  bool ApplySyncEntities(const std::string& FileName = "");
  bool ApplySyncMasterProviders(const std::string& FileName = "");
  bool ApplySyncCHSettings(const std::string& FileName = "");

  // The one-task forms the operations above are made of.
  std::string Download(SYNC_TASKS task);
  bool Apply(SYNC_TASKS task, const std::string& FileName = "");

  // The task's file: the component folder, "/Sync", the request ID, ".xml".
  static std::string TaskFile(SYNC_TASKS task);
  // The task's request ID (1 to 6).
  static long RequestID(SYNC_TASKS task);

  const std::string& LastSyncDate() const { return last_sync_date_; }
  const std::string& LoginUserName() const { return login_user_; }

 private:
  struct Cycle;

  std::string SendSyncRequest(long request_id, const std::string& last_update);
  // The LastUpdate the task asks from: sLastSyncDate, or kFirstSyncDate while the
  // task's code table is empty.
  std::string LastUpdateFor(SYNC_TASKS task);
  bool RunCycle(const Cycle& cycle);
  // Applies the records of a loaded file; false when a listener cancelled.
  bool ApplyRecords(SYNC_TASKS task, const SyncFile& file);
  // The account of the latest request; before any, the connector's account.
  void EnsureLoginAccount();
  platform::database::Connection& Database();

  // Event helpers: nothing happens without a listener.
  void TaskProgress(TASK_TYPE type, SYNC_TASKS task, double percent, bool& cancel);
  void OverAllProgress(TASK_TYPE type, double percent, bool& cancel);
  void Error(TASK_TYPE type, SYNC_TASKS task, const std::string& message);

  bool enable_events_ = false;
  std::string last_sync_date_;
  std::string login_user_;
  std::string login_password_;
  bool has_requested_ = false;
  platform::database::Connection connection_;
  std::weak_ptr<CSyncDataEvents> handler_;
};

}  // namespace halcyra::sync
