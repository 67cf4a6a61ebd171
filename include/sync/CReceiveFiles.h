#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ComponentRegistry.h"

namespace halcyra::sync {

// Events of CReceiveFiles, raised synchronously on the caller's thread. Setting
// Cancel stops ReceiveFiles at once (it returns false, without OnEndReceiving).
// Every handler does nothing unless overridden. An AutomationError thrown by a
// handler ends ReceiveFiles like any other error.
class CReceiveFilesEvents {
 public:
  virtual ~CReceiveFilesEvents() = default;
  // At the start of every cycle, before the request is sent.
  virtual void OnStartReceiving(bool& Cancel) { (void)Cancel; }
  // After a reply is read: its number of messages and its MoreMsgs value.
  virtual void OnDownloadData(long FilesFound, bool MoreFiles, bool& Cancel) {
    (void)FilesFound, (void)MoreFiles, (void)Cancel;
  }
  // A TA1 interchange: its own ISA13, the acknowledged control number (TA101) and
  // the envelope's error count.
  virtual void OnTransAcknowledgement(const std::string& ControlNumber,
                                      const std::string& RefControlNumber, long Errors,
                                      bool& Cancel) {
    (void)ControlNumber, (void)RefControlNumber, (void)Errors, (void)Cancel;
  }
  // A 997 interchange: its ISA13.
  virtual void OnFxAcknowledgement(const std::string& ControlNumber, bool& Cancel) {
    (void)ControlNumber, (void)Cancel;
  }
  // Where an error item comes from. Identity names its message by content (header,
  // document code, the ISA of an X12 message and every item): the same message
  // delivered again, unacknowledged or queued once more, has the same Identity;
  // Item is the item's position in it, from 0.
  struct NotificationOrigin {
    std::string Identity;
    long Item = 0;
  };
  // One error item of a notification (or of an X12 message with errors), once its
  // ErrorLog row is committed: the item's IntCtrlNumber and ReferenceNumber, and the
  // stored code (0 accepted, 1 rejected, 2 duplicate claim).
  virtual void OnNotification(const std::string& RefControlNumber,
                              const std::string& ReferenceNumber, long Errors, bool& Cancel) {
    (void)RefControlNumber, (void)ReferenceNumber, (void)Errors, (void)Cancel;
  }
  // The same error item with its origin; the receiver raises this one, which by
  // default raises OnNotification.
  virtual void OnNotificationItem(const std::string& RefControlNumber,
                                  const std::string& ReferenceNumber, long Errors,
                                  const NotificationOrigin& Origin, bool& Cancel) {
    (void)Origin;
    OnNotification(RefControlNumber, ReferenceNumber, Errors, Cancel);
  }
  // An X12 interchange of another transaction set (ISA13 and ST01), or a
  // notification (the envelope's control number and "QVL").
  virtual void OnFileReceived(const std::string& ControlNumber, const std::string& TransactionID,
                              bool& Cancel) {
    (void)ControlNumber, (void)TransactionID, (void)Cancel;
  }
  // A 999 about a claim batch, once its file report (when it reports errors) is
  // committed: its own ISA13, the batch's ISA13, whether the whole functional group
  // was rejected, the ST02 of every set it rejected, and its origin (Item 0).
  virtual void OnImplementationAcknowledgement(const std::string& ControlNumber,
                                               const std::string& RefControlNumber,
                                               bool GroupRejected,
                                               const std::vector<std::string>& RejectedSets,
                                               const NotificationOrigin& Origin, bool& Cancel) {
    (void)ControlNumber, (void)RefControlNumber, (void)GroupRejected, (void)RejectedSets,
        (void)Origin, (void)Cancel;
  }
  // A 999 or 277CA that cannot be applied: not a well-formed acknowledgement of its
  // guide, or naming no batch. Its ISA13, its ST01 and why, in one line. It is saved
  // and acknowledged like any other message and changes nothing.
  virtual void OnAcknowledgementRefused(const std::string& ControlNumber,
                                        const std::string& TransactionID, const std::string& Reason,
                                        bool& Cancel) {
    (void)ControlNumber, (void)TransactionID, (void)Reason, (void)Cancel;
  }
  // At the end of a cycle that received at least one message.
  virtual void OnMarkDownloaded(bool& Cancel) { (void)Cancel; }
  // Once, when the exchange ends normally.
  virtual void OnEndReceiving() {}
};

// Fetches the messages waiting for the practice at the clearinghouse
// ("/qvlhipaaeng/QvlDirList.asp") and turns those about submitted claim batches into
// database facts and events: TA1 and 997 acknowledgements and other X12 interchanges
// are announced and saved as "<kind>_<ISA13>.TXT" in RecFiles/ of the component
// folder; a 999's errors become the file report of the batch whose ISA13 has the
// number of its AK102, and a 277CA's claims (its submitter's TRN02 naming the batch)
// become ErrorLog rows with their reasons and notification items; a malformed 999 or
// 277CA, or one naming no batch, is saved and refused (OnAcknowledgementRefused); a notification's
// error items become ErrorLog rows and its file report is stored on the claim batch (the highest
// BatchID with its interchange control number) and, when it is new to the batch, in the error
// report store (CErrViewer), where the report windows list it. Every other message is only marked
// downloaded.
//
// Each request acknowledges the messages of the reply before it, so a message is
// acknowledged only after it has been applied. The exchange ends after a reply that
// lists no message (whatever its MoreMsgs says). A reply whose EC is not 0 is an
// error, never "nothing waiting". A message's database changes (its
// ErrorLog rows and its file report) are one transaction, committed before any event
// about its items is raised and before it can be acknowledged. A message that comes
// again (the call stopped or the process died before acknowledging it) changes
// nothing: rows it wrote before are not written twice; its events are raised again.
//
// Values from the clearinghouse reach the database only as bound parameters and file
// names only as plain names made of letters, digits, "-" and "_" (any other character
// becomes "_").
//
// Ownership: the object keeps no state between calls; each call creates and releases
// its own broker, envelope, settings objects and database connection (opened only
// when a message has something to store). The listener is held weakly. Not
// thread-safe: one thread drives an object, and events arrive on that thread.
//
// Errors (platform/ErrorNumbers.h) reach the caller with "->ReceiveFiles" appended to
// their source, numbers and descriptions unchanged:
//   kAckReceiveFailed          source "CReceiveFiles": the broker failed, or the reply
//                              carries an EC other than 0 (with EC and ED appended)
//   kAckInvalidServerResponse  source "CFileTransfer.ReceiveFiles": the reply is not XML
//   kAckInvalidEnvelope        source "CFileTransfer": an envelope does not load
//   kInvalidUseOfNull          a required attribute (MoreMsgs, MsgID, an error item's
//                              ErrorMessage, Name, DataElement, ErrorData, ErrorLevel)
//                              is missing; kObjectNotSet: a message without Envelope;
//                              kTypeMismatch: MoreMsgs is no Boolean or number;
//                              kSubscriptOutOfRange: an X12 body too short to read
// and the settings, database and file errors as their layers raise them.
class CReceiveFiles : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QVClaimSyncProf.CReceiveFiles";
  static constexpr const char* kPagePath = "/qvlhipaaeng/QvlDirList.asp";

  CReceiveFiles();
  ~CReceiveFiles() override;
  CReceiveFiles(const CReceiveFiles&) = delete;
  CReceiveFiles& operator=(const CReceiveFiles&) = delete;

  void SetEventHandler(std::weak_ptr<CReceiveFilesEvents> handler) {
    handler_ = std::move(handler);
  }

  // Runs the whole exchange. FileCount is increased (not reset) by the number of
  // messages of every reply. True when the exchange ran to its end; false when a
  // listener cancelled.
  bool ReceiveFiles(long& FileCount);

  // The folder X12 messages are saved in: the component folder and "/RecFiles/".
  static std::string ReceivedFilesFolder();

 private:
  std::weak_ptr<CReceiveFilesEvents> handler_;
};

}  // namespace halcyra::sync
