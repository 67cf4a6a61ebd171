#pragma once

#include <memory>
#include <string>

#include "msgbox/MsgBoxInterface.h"
#include "platform/ComponentRegistry.h"
#include "platform/database/Connection.h"

namespace halcyra::x12utils {

// One transmission of the claims application: opens the status window, turns each
// selected claim batch into an 837 interchange, queues it in Outbox and marks the
// batch and its claims as waiting. Created per transmission, released at its end.
class CUtils : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QVLFormX12Utils.CUtils";

  // Starts the transmission: connector user name, field catalogue, settings file,
  // database connection and the message window with "Starting Transmission".
  CUtils();
  // Ends it: closes the connection, releases the settings file and lets the user
  // close the window.
  ~CUtils() override;
  CUtils(const CUtils&) = delete;
  CUtils& operator=(const CUtils&) = delete;

  long QVClaimhWnd() const { return claim_window_; }
  void SetQVClaimhWnd(long value) { claim_window_ = value; }

  // Process-wide: shared by every CUtils of the process; safe from any thread.
  std::string AppName() const;
  void SetAppName(const std::string& value);
  std::string AppTitle() const;
  // Also retitles this transmission's window.
  void SetAppTitle(const std::string& value);
  std::string AppVersion() const;
  void SetAppVersion(const std::string& value);

  // Generates and queues one batch; call once per selected batch with the same
  // BatchCount. A batch that does not exist (platform::kNoCurrentRecord) or is not ready
  // (platform::kBatchNotReady) is refused before a control number is taken. The
  // batch is queued and marked in one transaction, only while it is still ready, and
  // the installation's processes do this one batch at a time (InstallationLock).
  void GenerateXMLX12(long BatchID, const std::string& BatchNo, long BatchCount);

  // Set once the window asked to cancel; stays set for the transmission.
  bool Cancelled() const { return *cancel_flag_; }

 private:
  class CancelListener;

  void QueueInterchange(long BatchID, const std::string& BatchNo, const std::string& body,
                        const std::string& control_number);

  std::shared_ptr<bool> cancel_flag_ = std::make_shared<bool>(false);
  long current_line_ = 0;
  long batch_counter_ = 0;
  std::string user_name_;
  platform::database::Connection connection_;
  long claim_window_ = 0;
  std::shared_ptr<CancelListener> listener_;
  std::shared_ptr<msgbox::_CMsgBox> msg_box_;
};

}  // namespace halcyra::x12utils
