// CUtils: submitting the outbox, receiving acknowledgements and applying them.
#include <pugixml.hpp>

#include <vector>

#include "connector/ClearinghouseSession.h"
#include "platform/AutomationError.h"
#include "platform/ErrorNumbers.h"
#include "platform/StopPoint.h"
#include "platform/Wait.h"
#include "platform/database/Transaction.h"
#include "sync/CReceiveFiles.h"
#include "sync/CSyncDataInt.h"
#include "x12utils/AcknowledgementStatuses.h"
#include "x12utils/CUtils.h"
#include "x12utils/EnsureInternetConnection.h"
#include "x12utils/ProfileSettings.h"

namespace halcyra::x12utils {
namespace {

constexpr const char* kSubmitPage = "/QvlHIPAAEng/QvlDocFormSubmit.asp";
constexpr int kExtraReceivePasses = 4;

struct QueuedDocument {
  long long msg_id = 0;
  std::string doc_no;
  std::string body;
  std::string creation_date;
};

// The reply of the document page: accepted or not, and why.
bool Accepted(const std::string& reply, std::string& description) {
  if (reply.empty()) {
    description = "Blank Server Response.";
    return false;
  }
  const connector::ServerReply parsed(reply);
  if (!parsed.Root()) {
    description = parsed.ParseError();
    return false;
  }
  const connector::ServerReplyStatus status = parsed.Status();
  // Moving a document out of the outbox needs the clearinghouse's word for it: a
  // reply without a status (an error page that happens to be XML) is no acceptance.
  if (!status.stated) {
    description = "The clearinghouse's reply has no status (EC)";
    return false;
  }
  description = status.description;
  return status.success;
}

// Databases created before the mark existed get the column on first use.
void EnsurePostStartedColumn(platform::database::Connection& connection) {
  try {
    connection.OpenRecordset("SELECT PostStarted FROM Outbox WHERE 1 = 0").Close();
  } catch (const platform::AutomationError&) {
    connection.Execute("ALTER TABLE Outbox ADD COLUMN PostStarted DATETIME");
  }
}

}  // namespace

class CUtils::ReceiveListener : public sync::CReceiveFilesEvents {
 public:
  explicit ReceiveListener(CUtils& owner) : owner_(owner) {}
  void OnDownloadData(long FilesFound, bool, bool&) override { owner_.OnDownloadData(FilesFound); }
  void OnFileReceived(const std::string&, const std::string&, bool&) override {
    owner_.OnItemReceived();
  }
  void OnFxAcknowledgement(const std::string&, bool&) override { owner_.OnItemReceived(); }
  void OnTransAcknowledgement(const std::string&, const std::string& RefControlNumber, long Errors,
                              bool&) override {
    owner_.OnTransAcknowledgement(RefControlNumber, Errors);
  }
  void OnNotificationItem(const std::string& RefControlNumber, const std::string& ReferenceNumber,
                          long Errors, const NotificationOrigin& Origin, bool&) override {
    owner_.OnNotification(RefControlNumber, ReferenceNumber, Errors, Origin.Identity, Origin.Item);
  }
  void OnImplementationAcknowledgement(const std::string&, const std::string& RefControlNumber,
                                       bool GroupRejected,
                                       const std::vector<std::string>& RejectedSets,
                                       const NotificationOrigin& Origin, bool&) override {
    owner_.OnImplementationAcknowledgement(RefControlNumber, GroupRejected, RejectedSets,
                                           Origin.Identity);
  }
  void OnAcknowledgementRefused(const std::string& ControlNumber, const std::string& TransactionID,
                                const std::string& Reason, bool&) override {
    owner_.OnAcknowledgementRefused(ControlNumber, TransactionID, Reason);
  }
  // The messages of this cycle are applied; the next request acknowledges them.
  void OnMarkDownloaded(bool&) override { platform::StopPoint("receive-before-ack"); }
  void OnEndReceiving() override { owner_.OnEndReceiving(); }

 private:
  CUtils& owner_;  // the transmission outlives its receiver
};

bool CUtils::SendAndReceive(bool blnSync) {
  messages_processed_ = 0;
  acknowledgements_received_ = 0;
  if (batch_counter_ == 0) {
    msg_box_->AddMsg("Preparing Batch:  0 / 0", msgbox::icqOK, 0);
    msg_box_->ChangeProgressBar(100);
  }
  EnsureInternetConnection(claim_window_);
  msg_box_->ChangeProgressBar(25);
  msg_box_->AddMsg("Establishing Internet Connection", msgbox::icqOK, 0);
  msg_box_->ChangeProgressBar(0);
  msg_box_->AddMsg("Transmission in Progress", msgbox::icqNone, 0);
  platform::DoEvents();
  if (*cancel_flag_) return false;

  const long current_before = current_;
  if (!SubmitOutbox()) return false;
  if (current_ > current_before) {
    msg_box_->ChangeLastTo(msgbox::icqOK);
  } else {
    msg_box_->AddMsg("Sending Message:  0 / 0", msgbox::icqOK, 0);
    msg_box_->ChangeProgressBar(100);
  }
  msg_box_->ChangeProgressBar(5);
  platform::DoEvents();
  if (*cancel_flag_) return false;

  const bool received = Receive();
  if (!received) return false;
  platform::DoEvents();
  if (*cancel_flag_) return false;
  msg_box_->ChangeProgressBar(100);

  if (!blnSync) {
    msg_box_->AddMsg("Transmission Completed.", msgbox::icqNone, 0);
    platform::Wait(2000);
    msg_box_->CloseWindow();
    return received;
  }
  msg_box_->AddMsg("Transmission Completed,", msgbox::icqNone, 0);
  msg_box_->AddMsg("Starting Synchronization...", msgbox::icqNone, 0);
  platform::DoEvents();
  if (*cancel_flag_) return false;
  platform::Wait(3000);
  msg_box_->Clear(false);
  platform::DoEvents();
  if (*cancel_flag_) return false;
  return Synchronize();
}

bool CUtils::SubmitOutbox() {
  connector::ClearinghouseSession session;
  DocProcAttempts();
  // Whoever reads the settings after the submission reads them afresh.
  ReleaseSettingsFile();

  bool failed = false;
  QueuedDocument document;
  bool accepted = false;
  try {
    EnsurePostStartedColumn(connection_);
    // Read whole before posting: the rows change while the loop runs.
    std::vector<QueuedDocument> queued;
    {
      platform::database::Recordset rows = connection_.OpenRecordset(
          "SELECT MsgID, DocNo, Body, CreationDate FROM Outbox ORDER BY MsgID");
      for (; !rows.IsEOF(); rows.MoveNext())
        queued.push_back({std::stoll(rows.Field("MsgID")), rows.Field("DocNo"), rows.Field("Body"),
                          rows.Field("CreationDate")});
    }
    total_ = static_cast<long>(queued.size());
    current_line_ = 0;
    for (QueuedDocument& row : queued) {
      document = std::move(row);
      accepted = false;
      platform::DoEvents();
      if (*cancel_flag_) {
        messages_processed_ = current_;
        return !failed;
      }
      ++current_;
      msg_box_->ChangeProgressBar(static_cast<double>(current_) / static_cast<double>(total_) *
                                  100.0);
      current_line_ = msg_box_->AddMsg(
          "Sending Message: " + std::to_string(current_) + " / " + std::to_string(total_),
          msgbox::icqRun, static_cast<std::int32_t>(current_line_));

      // From here until the row leaves the queue the outcome may be lost; the mark
      // says so, and the next transmission posts the same interchange again.
      connection_.Execute("UPDATE Outbox SET PostStarted = Now() WHERE MsgID = ?",
                          {document.msg_id});
      std::string reply = document.body;
      const bool sent = session.Post(kSubmitPage, reply);
      platform::StopPoint("send-posted");
      if (!sent) {
        if (reply.rfind("ErrNo: 401", 0) == 0)
          throw platform::AutomationError(platform::kAccountRefused, "VEVidUvuZovuzov",
                                          std::string(platform::kAccountRefused.text));
        ReportSendFailure(document.msg_id, document.doc_no, reply, false);
        failed = true;
        continue;
      }
      std::string description;
      if (Accepted(reply, description)) {
        accepted = true;
        platform::database::Transaction transaction(connection_);
        // Still queued: a second transmission may have moved it meanwhile.
        if (connection_.Execute("DELETE FROM Outbox WHERE MsgID = ?", {document.msg_id}) == 1) {
          connection_.Execute(
              "INSERT INTO Message (Username, DocNo, DocID, Body, MsgDate, CreationDate, "
              "StatusID, IncMsg) VALUES (?, ?, 1, ?, ?, Now(), 2, 0)",
              {user_name_, document.doc_no, document.body,
               document.creation_date.empty() ? platform::database::Value()
                                              : platform::database::Value(document.creation_date)});
        }
        platform::StopPoint("send-before-commit");
        transaction.Commit();
      } else {
        // The clearinghouse answered: it did not take the document.
        connection_.Execute("UPDATE Outbox SET PostStarted = NULL WHERE MsgID = ?",
                            {document.msg_id});
        ReportSendFailure(document.msg_id, document.doc_no, description, false);
        failed = true;
      }
    }
  } catch (const platform::AutomationError& error) {
    if (error.number() == platform::kAccountRefused) {
      msg_box_->CloseWindow();
      throw;
    }
    ReportSendFailure(document.msg_id, document.doc_no, error.description(), accepted);
    messages_processed_ = current_;
    return false;
  }
  messages_processed_ = current_;
  return !failed;
}

void CUtils::ReportSendFailure(long long msg_id, const std::string& doc_no,
                               const std::string& description, bool accepted) {
  std::string detail = "Error sending messages";
  if (!doc_no.empty()) detail += ". Document No.: " + doc_no;
  detail += "\r\nDescription: " + description;
  if (accepted)
    detail +=
        "\r\nMessage was sent successfully, but there was an error\r\nlogin it to the database.";
  if (current_ <= 0)
    msg_box_->ChangeLastTo(msgbox::icqStop);
  else
    msg_box_->AddMsg("Error sending message: " + std::to_string(current_), msgbox::icqWarn, 0);
  msg_box_->AddDetail(detail, msgbox::icqStop, true);
  if (msg_id > 0)
    connection_.Execute("UPDATE Outbox SET Errors = Errors + 1 WHERE MsgID = ?", {msg_id});
}

bool CUtils::Receive() {
  try {
    auto receiver = platform::CreateObjectAs<sync::CReceiveFiles>(sync::CReceiveFiles::kProgId);
    auto listener = std::make_shared<ReceiveListener>(*this);
    receiver->SetEventHandler(listener);
    total_ = current_ = current_line_ = 0;
    current_line_ = msg_box_->AddMsg("Receiving Message: ", msgbox::icqTime, 0);
    platform::Wait(6000);
    current_line_ = msg_box_->AddMsg("Receiving Message: ", msgbox::icqRun,
                                     static_cast<std::int32_t>(current_line_));
    platform::DoEvents();
    if (*cancel_flag_) return false;
    long file_count = 0;
    bool result = receiver->ReceiveFiles(file_count);
    for (int pass = 0;
         result && acknowledgements_received_ < messages_processed_ && pass < kExtraReceivePasses;
         ++pass) {
      platform::DoEvents();
      if (*cancel_flag_) return false;
      total_ = current_ = current_line_ = 0;
      current_line_ = msg_box_->AddMsg("Receiving Message: ", msgbox::icqTime, 0);
      platform::Wait(4000);
      current_line_ = msg_box_->AddMsg("Receiving Message: ", msgbox::icqRun,
                                       static_cast<std::int32_t>(current_line_));
      result = receiver->ReceiveFiles(file_count);
    }
    return result;
  } catch (const platform::AutomationError& error) {
    msg_box_->ChangeLastTo(msgbox::icqStop);
    msg_box_->AddDetail("ERROR: " + error.description() + " (" + error.source() + ")",
                        msgbox::icqStop, true);
    return false;
  }
}

bool CUtils::Synchronize() {
  try {
    auto synchronizer = platform::CreateObjectAs<sync::CSyncDataInt>(sync::CSyncDataInt::kProgId);
    synchronizer->SetLanguage(sync::LNG_ENGLISH);
    if (synchronizer->SyncAllData(true)) {
      msg_box_->AddMsg("Synchronization completed.", msgbox::icqNone, 0);
      platform::Wait(2000);
    }
    msg_box_->CloseWindow();
    return true;
  } catch (const platform::AutomationError&) {
    return false;
  }
}

void CUtils::CountingLine() {
  current_line_ = msg_box_->AddMsg(
      "Receiving Message: " + std::to_string(current_) + " / " + std::to_string(total_),
      msgbox::icqRun, static_cast<std::int32_t>(current_line_));
}

// A file announced by no OnDownloadData shows as complete rather than failing.
void CUtils::Progress() {
  msg_box_->ChangeProgressBar(
      total_ > 0 ? static_cast<double>(current_) / static_cast<double>(total_) * 100.0 : 100.0);
}

void CUtils::OnDownloadData(long FilesFound) {
  total_ += FilesFound;
  Progress();
  CountingLine();
}

void CUtils::OnItemReceived() {
  ++current_;
  CountingLine();
  Progress();
}

void CUtils::OnEndReceiving() {
  msg_box_->ChangeLastTo(msgbox::icqOK);
}

void CUtils::OnTransAcknowledgement(const std::string& RefControlNumber, long Errors) {
  ++acknowledgements_received_;
  ++current_;
  CountingLine();
  Progress();
  AcknowledgementStatuses(connection_).ApplyTransAcknowledgement(RefControlNumber, Errors);
  platform::DoEvents();
}

void CUtils::OnNotification(const std::string& RefControlNumber, const std::string& ReferenceNumber,
                            long Errors, const std::string& Identity, long Item) {
  AcknowledgementStatuses(connection_)
      .ApplyNotificationItem(RefControlNumber, ReferenceNumber, Errors, Identity, Item);
  platform::DoEvents();
}

void CUtils::OnImplementationAcknowledgement(const std::string& RefControlNumber,
                                             bool GroupRejected,
                                             const std::vector<std::string>& RejectedSets,
                                             const std::string& Identity) {
  OnItemReceived();
  AcknowledgementStatuses(connection_)
      .ApplyImplementationAcknowledgement(RefControlNumber, GroupRejected, RejectedSets, Identity);
  platform::DoEvents();
}

// One line on the status window; receiving goes on, and the message is acknowledged.
void CUtils::OnAcknowledgementRefused(const std::string& ControlNumber,
                                      const std::string& TransactionID, const std::string& Reason) {
  OnItemReceived();
  msg_box_->AddMsg(
      "Acknowledgement " + TransactionID + " " + ControlNumber + " not applied: " + Reason,
      msgbox::icqWarn, 0);
  current_line_ = 0;
  CountingLine();
}

}  // namespace halcyra::x12utils
