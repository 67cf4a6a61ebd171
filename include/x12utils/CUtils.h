#pragma once

#include <memory>
#include <string>
#include <vector>

#include "msgbox/MsgBoxInterface.h"
#include "platform/ComponentRegistry.h"
#include "platform/database/Connection.h"
#include "x12utils/X12SegmentDocument.h"

namespace halcyra::x12utils {

// One transmission of the claims application: opens the status window, turns each
// selected claim batch into an 837 interchange, queues it in Outbox and marks the
// batch and its claims as waiting; then posts the outbox, receives what the
// clearinghouse sends back and applies acknowledgements and notifications to the
// batches and claims. Created per transmission, released at its end. Owns its
// database connection, its message window object and, while receiving, the
// acknowledgement receiver. Not thread-safe: one thread drives a transmission.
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
  // The claim the builder refused in the last batch that failed as inconsistent
  // (m837Data::RefusedClaim), also shown in the window's details; empty when it named
  // none.
  const std::string& RefusedClaim() const { return refused_claim_; }

  // Posts every queued Outbox row to the clearinghouse's document page, moving each
  // accepted one to Message, then receives acknowledgements (up to five passes while
  // fewer TA1s than posted documents have come) and, with blnSync, synchronizes the
  // reference data. True when everything ran to its end; false after a reported
  // failure or a cancel. Raises the connection check's errors and platform::
  // kAccountRefused (source "VEVidUvuZovuzov") when the server refuses the account.
  //
  // A row is marked (Outbox.PostStarted) before it is posted, so a post whose outcome
  // never reached the database (a dropped connection, a killed process) is visible
  // and simply posted again: the clearinghouse answers a repeated interchange with
  // its first result and bills it once. Moving a row to Message happens only while
  // the row is still queued, so two transmissions at once log each document once.
  // Acknowledgements move the batches and claims as AcknowledgementStatuses says:
  // in any order of arrival the result is that of their logical order (TA1 first,
  // then the notifications as first received), and a notification applied before
  // changes nothing when it comes again.
  bool SendAndReceive(bool blnSync);

  // Set once the window asked to cancel; stays set for the transmission.
  bool Cancelled() const { return *cancel_flag_; }
  // Cancels as the window's Cancel does: the work stops at its next check.
  void Cancel() { *cancel_flag_ = true; }

 private:
  class CancelListener;
  class ReceiveListener;
  friend class ReceiveListener;

  bool SubmitOutbox();
  bool Receive();
  bool Synchronize();
  void ReportSendFailure(long long msg_id, const std::string& doc_no,
                         const std::string& description, bool accepted);
  void CountingLine();
  void Progress();

  // Handlers of the acknowledgement receiver's events.
  void OnDownloadData(long FilesFound);
  void OnItemReceived();
  void OnTransAcknowledgement(const std::string& RefControlNumber, long Errors);
  void OnNotification(const std::string& RefControlNumber, const std::string& ReferenceNumber,
                      long Errors, const std::string& Identity, long Item);
  void OnImplementationAcknowledgement(const std::string& RefControlNumber, bool GroupRejected,
                                       const std::vector<std::string>& RejectedSets,
                                       const std::string& Identity);
  void OnAcknowledgementRefused(const std::string& ControlNumber, const std::string& TransactionID,
                                const std::string& Reason);
  void OnEndReceiving();

  void QueueInterchange(long BatchID, const std::string& BatchNo,
                        const X12SegmentDocument& document, const std::string& control_number);

  std::shared_ptr<bool> cancel_flag_ = std::make_shared<bool>(false);
  long current_line_ = 0;
  long batch_counter_ = 0;
  long total_ = 0;
  long current_ = 0;
  long messages_processed_ = 0;
  long acknowledgements_received_ = 0;
  std::string user_name_;
  std::string refused_claim_;
  platform::database::Connection connection_;
  long claim_window_ = 0;
  std::shared_ptr<CancelListener> listener_;
  std::shared_ptr<msgbox::_CMsgBox> msg_box_;
};

}  // namespace halcyra::x12utils
