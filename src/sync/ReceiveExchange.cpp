// The message-list exchange of acknowledgement receiving: cycles of request and
// reply, and what each kind of message turns into.
#include "sync/ReceiveExchange.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "connector/DocumentSettingsFile.h"
#include "errviewer/CErrViewer.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/database/Transaction.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"

namespace halcyra::sync {
namespace {

constexpr const char* kOwnSource = "CReceiveFiles";
constexpr const char* kReplySource = "CFileTransfer.ReceiveFiles";
constexpr const char* kEnvelopeSource = "CFileTransfer";
// The longest part of a file name taken from a message.
constexpr std::size_t kNamePartLength = 64;

// A decimal number (sign, fraction and exponent allowed), as the whole text.
std::optional<double> Number(std::string_view text) {
  const std::string trimmed = platform::Trim(text, platform::kWhitespace);
  if (trimmed.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// "True"/"False" in any letter case, or a number where non-zero is true.
bool ReadMoreMsgs(const pugi::xml_node& root) {
  pugi::xml_attribute attribute = root.attribute("MoreMsgs");
  if (!attribute)
    platform::RaisePlatformError(platform::kInvalidUseOfNull, kReplySource,
                                 "the reply has no MoreMsgs");
  const std::string text =
      platform::UpperCase(platform::Trim(attribute.value(), platform::kWhitespace));
  if (text == "TRUE") return true;
  if (text == "FALSE") return false;
  if (auto number = Number(text)) return *number != 0;
  platform::RaisePlatformError(platform::kTypeMismatch, kReplySource,
                               std::string("MoreMsgs=\"") + attribute.value() + "\"");
}

// An element the interchange must have; raises 9 (subscript out of range) without it.
std::string Required(const std::optional<std::string>& element, const char* segment, int index) {
  if (!element)
    platform::RaisePlatformError(platform::kSubscriptOutOfRange, kOwnSource,
                                 std::string(segment) + " has no element " + std::to_string(index));
  return *element;
}

// A part of a file name taken from a message: letters, digits, "-" and "_" only, so
// no value from the server can name another folder or a hidden file.
std::string NamePart(std::string_view text) {
  std::string part;
  for (char c : text.substr(0, kNamePartLength)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    part += plain ? c : '_';
  }
  return part;
}

}  // namespace

ReceiveExchange::ReceiveExchange(std::shared_ptr<CReceiveFilesEvents> listener)
    : listener_(std::move(listener)), folder_(CReceiveFiles::ReceivedFilesFolder()) {
  pugi::xml_node root = request_.append_child("RQ");
  header_ = root.append_child("RH");
  header_.append_attribute("UN") = session_.Settings().UserName().c_str();
  header_.append_attribute("SZ") = "200";
  header_.append_attribute("MM") = "True";
  header_.append_attribute("CP") = "1";
  msg_ids_.append_child("MsgIDs");
  envelope_ = platform::CreateObjectAs<connector::envelope::QvlEnvelope>(
      connector::envelope::QvlEnvelope::kProgId);
}

platform::database::Connection& ReceiveExchange::Database() {
  if (!database_)
    database_.emplace(settings::CTWSettFile().GetTWSetting(settings::key::kConnectionString));
  return *database_;
}

std::string ReceiveExchange::Post() {
  request_.document_element().append_copy(msg_ids_.document_element());
  std::string body;
  if (!session_.Post(CReceiveFiles::kPagePath, request_, body, 1))
    platform::RaisePlatformError(platform::kAckReceiveFailed, kOwnSource);
  // The IDs went out; the next post carries those collected from now on.
  msg_ids_.reset();
  msg_ids_.append_child("MsgIDs");
  return body;
}

bool ReceiveExchange::Run(long& FileCount) {
  bool more = true;
  while (more) {
    if (Cancelled([](CReceiveFilesEvents& l, bool& c) { l.OnStartReceiving(c); })) return false;

    const connector::ServerReply reply(Post());
    const pugi::xml_node root = reply.Root();
    if (!root)
      throw platform::AutomationError(platform::kAckInvalidServerResponse, kReplySource,
                                      std::string(platform::kAckInvalidServerResponse.text));
    // A refusal must not pass for "nothing waiting".
    const auto status = reply.Status();
    if (!status.success)
      throw platform::AutomationError(platform::kAckReceiveFailed, kOwnSource,
                                      std::string(platform::kAckReceiveFailed.text) +
                                          "\r\nErrorCode: " + status.code +
                                          ", ErrorDescription: " + status.description);
    more = ReadMoreMsgs(root);

    std::vector<pugi::xml_node> messages;
    for (pugi::xml_node child : root.children())
      if (child.type() == pugi::node_element) messages.push_back(child);
    const long found = static_cast<long>(messages.size());
    const bool cancel_download =
        Cancelled([&](CReceiveFilesEvents& l, bool& c) { l.OnDownloadData(found, more, c); });
    FileCount += found;
    if (cancel_download) return false;

    for (const pugi::xml_node& message : messages) {
      pugi::xml_attribute id = message.attribute("MsgID");
      if (!id)
        platform::RaisePlatformError(platform::kInvalidUseOfNull, kReplySource,
                                     "a message without MsgID");
      msg_ids_.document_element().append_child("Msg").append_attribute("ID") = id.value();
      if (!HandleMessage(message)) return false;
    }

    header_.attribute("MM") = more ? "True" : "False";
    if (found > 0) {
      request_.document_element().remove_child("MsgIDs");
      if (Cancelled([](CReceiveFilesEvents& l, bool& c) { l.OnMarkDownloaded(c); })) return false;
      // One more cycle hands the server the IDs just collected.
      more = true;
    } else {
      // Nothing listed and nothing to acknowledge: a server that still says "more"
      // would otherwise be asked for ever.
      more = false;
    }
  }
  if (listener_) listener_->OnEndReceiving();
  return true;
}

bool ReceiveExchange::HandleMessage(const pugi::xml_node& message) {
  pugi::xml_node envelope = message.child("Envelope");
  if (!envelope)
    platform::RaisePlatformError(
        platform::kObjectNotSet, kReplySource,
        std::string("message ") + message.attribute("MsgID").value() + " has no Envelope");
  if (!envelope_->LoadNode(envelope))
    throw platform::AutomationError(platform::kAckInvalidEnvelope, kEnvelopeSource,
                                    std::string(platform::kAckInvalidEnvelope.text));
  const auto doc_id = Number(envelope_->Header().MsgDocID());
  if (doc_id && *doc_id != 0) {
    if (platform::UpperCase(envelope_->GetProperty("DocCode")) ==
        connector::DocumentSettingsFile::kNotificationCode)
      return HandleNotification();
    return true;  // another clearinghouse document: only marked downloaded
  }
  return HandleInterchange();
}

bool ReceiveExchange::StoreAndAnnounce(const std::vector<notification_store::ErrorItem>& items,
                                       const std::optional<notification_store::FileReport>& report,
                                       const std::vector<std::string>& header) {
  if (!items.empty() || report) {
    platform::database::Connection& database = Database();
    platform::database::Transaction transaction(database);
    notification_store::SaveNotificationErrors(database, items);
    if (report && notification_store::SaveFileReport(database, *report) > 0) StoreReportCopy();
    transaction.Commit();
  }
  // Listeners move claim statuses on their own connections: only after the commit,
  // so they neither wait for our write lock nor act on rows that could still vanish.
  CReceiveFilesEvents::NotificationOrigin origin{notification_store::MessageIdentity(header, items),
                                                 0};
  for (const auto& item : items) {
    if (Cancelled([&](CReceiveFilesEvents& l, bool& c) {
          l.OnNotificationItem(item.event_ctrl_number, item.event_reference, item.code, origin, c);
        }))
      return false;
    ++origin.Item;
  }
  return true;
}

// A report new to its batch also goes to the report store, where the report windows
// list it. Inside the message's transaction, so a kill can at worst store it twice. A
// report the store cannot take (no file name or date) stays on its batch only.
void ReceiveExchange::StoreReportCopy() {
  try {
    errviewer::CErrViewer().SaveErrorFile(*envelope_, "");
  } catch (const platform::AutomationError&) {
    // the batch keeps it; `report --batch` shows it
  }
}

bool ReceiveExchange::HandleNotification() {
  const std::string control = envelope_->Header().MsgControlNumber();
  if (Cancelled([&](CReceiveFilesEvents& l, bool& c) { l.OnFileReceived(control, "QVL", c); }))
    return false;
  // Everything is read (and checked) before anything is written.
  const auto items = notification_store::ReadErrorItems(envelope_->ErrorsNode());
  const auto report = notification_store::FindFileReport(envelope_->NotifData());
  const auto& header = envelope_->Header();
  return StoreAndAnnounce(
      items, report,
      {"QVL", control, header.MsgDateTime(), header.MsgDocID(), envelope_->GetProperty("DocCode")});
}

bool ReceiveExchange::HandleInterchange() {
  const long errors = envelope_->ErrorCount();
  const connector::InterchangeHeader header(envelope_->Body().Segments());
  if (errors > 0 &&
      !StoreAndAnnounce(
          notification_store::ReadErrorItems(envelope_->ErrorsNode()), std::nullopt,
          {"X12", envelope_->Header().MsgControlNumber(), envelope_->Header().MsgDateTime(),
           envelope_->Body().Segments().Item(1).SegmentText()}))
    return false;
  const std::string control = Required(header.ControlNumber(), "ISA", 13);

  std::string kind;
  bool cancel = false;
  if (header.IsAcknowledgement()) {
    kind = "TA1";
    const std::string acknowledged = Required(header.AcknowledgedControlNumber(), "TA1", 1);
    cancel = Cancelled([&](CReceiveFilesEvents& l, bool& c) {
      l.OnTransAcknowledgement(control, acknowledged, errors, c);
    });
  } else {
    kind = Required(header.TransactionSet(), "ST", 1);
    if (kind == "997")
      cancel =
          Cancelled([&](CReceiveFilesEvents& l, bool& c) { l.OnFxAcknowledgement(control, c); });
    else if (kind == "999")
      cancel = !HandleFunctionalAcknowledgement(control);
    else if (kind == "277" && IsClaimAcknowledgement())
      cancel = !HandleClaimAcknowledgement(control);
    else
      cancel =
          Cancelled([&](CReceiveFilesEvents& l, bool& c) { l.OnFileReceived(control, kind, c); });
  }
  if (cancel) return false;

  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) platform::RaiseFileError(error.value(), kOwnSource, folder_);
  envelope_->SaveBody(folder_, NamePart(kind) + "_" + NamePart(control) + ".TXT", true);
  return true;
}

}  // namespace halcyra::sync
