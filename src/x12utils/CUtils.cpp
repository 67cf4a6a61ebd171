#include "x12utils/CUtils.h"

#include <cstdlib>
#include <future>
#include <vector>

#include "connector/CSettings.h"
#include "platform/AutomationError.h"
#include "platform/InstallationLock.h"
#include "platform/StopPoint.h"
#include "platform/Wait.h"
#include "platform/database/Transaction.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/ProfileSettings.h"
#include "x12utils/UnjoinedClaims.h"
#include "x12utils/X12Validator.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils {
class CUtils::CancelListener : public msgbox::CMsgBoxEvents {
 public:
  explicit CancelListener(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {}
  // Whatever the flag: any close of the window cancels the transmission.
  void CancelAction(std::int32_t /*Flag*/) override { *flag_ = true; }

 private:
  std::shared_ptr<bool> flag_;
};

CUtils::CUtils() {
  auto settings = platform::CreateObjectAs<connector::CSettings>(connector::CSettings::kProgId);
  mX12Utils::LoadFieldCatalogue();
  EnsureSettingsFile();
  connection_.Open(ConnectionString());
  user_name_ = settings->UserName();
  settings.reset();

  msg_box_ = platform::CreateObjectAs<msgbox::_CMsgBox>(msgbox::_CMsgBox::kProgId);
  listener_ = std::make_shared<CancelListener>(cancel_flag_);
  msg_box_->SetEventHandler(listener_);
  msg_box_->SetDetailsAsMsgBox(true);
  msg_box_->SetManualProgressBar(true);
  msg_box_->SetFormTitle(AppInfo().AppTitle);
  msg_box_->Clear(false);
  msg_box_->EnableClose();
  msg_box_->ChangeProgressBar(5);
  msg_box_->AddMsg("Starting Transmission", msgbox::icqNone, 0);
}

CUtils::~CUtils() {
  // Nothing may escape a destructor; a window that is gone needs no EnableClose.
  try {
    connection_.Close();
  } catch (...) {
  }
  ReleaseSettingsFile();
  try {
    if (msg_box_) msg_box_->EnableClose();
  } catch (...) {
  }
}

std::string CUtils::AppName() const {
  return AppInfo().AppName;
}
void CUtils::SetAppName(const std::string& value) {
  SetProcessAppName(value);
}
std::string CUtils::AppTitle() const {
  return AppInfo().AppTitle;
}
void CUtils::SetAppTitle(const std::string& value) {
  SetProcessAppTitle(value);
  msg_box_->SetFormTitle(value);
}
std::string CUtils::AppVersion() const {
  return AppInfo().AppVersion;
}
void CUtils::SetAppVersion(const std::string& value) {
  SetProcessAppVersion(value);
}

void CUtils::GenerateXMLX12(long BatchID, const std::string& BatchNo, long BatchCount) {
  ++batch_counter_;
  if (BatchCount == 0) platform::RaisePlatformError(platform::kDivisionByZero, "GenerateXMLX12");
  msg_box_->ChangeProgressBar(static_cast<double>(batch_counter_) /
                              static_cast<double>(BatchCount) * 100.0);
  const std::string counting =
      "Preparing Batch: " + std::to_string(batch_counter_) + " / " + std::to_string(BatchCount);
  current_line_ =
      msg_box_->AddMsg(counting, msgbox::icqRun, static_cast<std::int32_t>(current_line_));
  // The counting line's final state goes to the line itself: an earlier batch's warning
  // may be the last line by now.
  const auto finish = [&](msgbox::IconQualifier state) {
    msg_box_->AddMsg(counting, state, static_cast<std::int32_t>(current_line_));
  };
  platform::DoEvents();
  if (*cancel_flag_) return;

  std::vector<X12Problem> problems;
  try {
    // The installation's processes take turns, a batch at a time: checking that the
    // batch is ready, taking its control number and queueing it are one step. The
    // lock is gone before the window is touched below.
    platform::InstallationLock lock;
    platform::StopPoint("generate-locked");
    m837Data::InterchangeContext context;
    mCreateFileFunctions::CreateX12Document(context.Document, user_name_);
    std::string control_number;
    m837Data::InterchangeProfile profile = m837Data::ProfileFromSettings();
    profile.LargestBody = connection_.LargestValue();
    const X12SegmentDocument& document =
        m837Data::BuildInterchange(context, profile, BatchID, control_number);
    platform::StopPoint("generate-built");
    // Checking and queueing only read the finished document, so the checks run on a
    // second thread meanwhile (or after, where no thread can be had). The batch is
    // queued all the same; the user sees what a payer would reject. Declared after
    // the document: a failed queueing waits here for the checks before it goes.
    std::future<std::vector<X12Problem>> checked = std::async(
        std::launch::async | std::launch::deferred, [&document] { return ValidateX12(document); });
    QueueInterchange(BatchID, BatchNo, document, control_number);
    problems = checked.get();
    // A large batch's memory goes back before the next batch.
    context.Document.Release();
    platform::StopPoint("generate-queued");
  } catch (const platform::AutomationError& error) {
    if (error.number() != platform::kInconsistentBatch) throw;
    refused_claim_ = m837Data::RefusedClaim(error);
    finish(msgbox::icqStop);
    if (!refused_claim_.empty())
      msg_box_->AddDetail("Batch " + BatchNo + ": " + refused_claim_, msgbox::icqStop);
    platform::Wait(500);
    msg_box_->CloseWindow();
    throw platform::AutomationError(
        platform::kInconsistentBatch, "GenerateXMLX12",
        std::string(platform::kInconsistentBatch.text) + ": '" + BatchNo +
            "', \r\nplease save all claims in this batch and try again.");
  }
  if (batch_counter_ == BatchCount) finish(msgbox::icqOK);
  if (!problems.empty()) {
    msg_box_->AddMsg("Batch " + BatchNo + ": " + std::to_string(problems.size()) +
                         " problem(s) a payer may reject (View Detail)",
                     msgbox::icqWarn, 0);
    constexpr std::size_t kMostDetails = 100;
    for (std::size_t i = 0; i < problems.size() && i < kMostDetails; ++i)
      msg_box_->AddDetail("Batch " + BatchNo + ": " + problems[i].Line(), msgbox::icqWarn);
  }
}

void CUtils::QueueInterchange(long BatchID, const std::string& BatchNo,
                              const X12SegmentDocument& document,
                              const std::string& control_number) {
  // The number of transaction sets (claims): GE01.
  const long claims = std::strtol(document.SegmentValue("GE", 1).c_str(), nullptr, 10);
  // Known before anything is written: a body the row cannot hold fails here, whole.
  const std::size_t body_size = document.XmlSize();
  if (body_size > connection_.LargestValue())
    m837Data::RaiseBatchTooLarge(BatchID, claims, body_size, connection_.LargestValue());
  if (claims == 0)
    throw platform::AutomationError(
        platform::kBatchNotReady, "GenerateXMLX12",
        "The claim batch '" + BatchNo + "' has no claims ready to be generated");

  // One transaction, and only while the batch is still ready: a batch queued twice
  // bills its claims twice, and a queued interchange whose claims still read "ready"
  // would be generated and sent again.
  platform::database::Transaction transaction(connection_);
  if (connection_.Execute(
          "UPDATE ClaimBatches SET StatusDate = Now(), Status = 'W', "
          "InterchangeControlNumber = ?, FileReportXML = NULL WHERE BatchID = ? AND Status = 'S'",
          {control_number, BatchID}) != 1)
    throw platform::AutomationError(
        platform::kBatchNotReady, "GenerateXMLX12",
        "The claim batch '" + BatchNo +
            "' is no longer ready: it was generated or changed meanwhile");
  // Claims added to or taken from the batch since it was built.
  if (connection_.Execute(
          "UPDATE Claims SET Status = 'W', StatusDate = Now(), InterchangeControlNumber = ? "
          "WHERE Status = 'S' AND BatchID = ?",
          {control_number, BatchID}) != claims)
    throw platform::AutomationError(platform::kInconsistentBatch, "GenerateXMLX12", "");
  // The number is new to this database, whoever else writes to it.
  platform::database::Recordset used = connection_.OpenRecordset(
      "SELECT (SELECT COUNT(*) FROM ClaimBatches WHERE InterchangeControlNumber = ? AND "
      "BatchID <> ?) + (SELECT COUNT(*) FROM Claims WHERE InterchangeControlNumber = ? AND "
      "BatchID <> ?)",
      {control_number, BatchID, control_number, BatchID});
  if (used.Field(0) != "0")
    throw platform::AutomationError(platform::kControlNumberInUse, "GenerateXMLX12",
                                    "The interchange control number " + control_number +
                                        " is already used by another batch; generate the batch '" +
                                        BatchNo + "' again");
  used.Close();
  // The body is written from the document straight into the row, never held whole.
  connection_.InsertWritten(
      "INSERT INTO Outbox (Username, DocNo, DocID, Body, CreationDate, Errors) "
      "VALUES (?, ?, 1, ?, Now(), 0)",
      {user_name_, BatchNo, nullptr}, 2, "Outbox", "Body", body_size,
      [&document](const platform::database::Connection::PieceWriter& write) {
        document.WriteXml(write);
      });
  platform::StopPoint("generate-before-commit");
  transaction.Commit();
}

}  // namespace halcyra::x12utils
