/*
 * Describes one received message in two steps. ForDocument copies the document's settings
 * attributes; ReadEnvelope then fills the name values and interchange fields from the X12
 * interchange header or the notification header and from the envelope's properties.
 * RequireDestination raises before anything is written when there is nowhere to put the message.
 * Raised errors carry the source CFileTransfer.ReceiveFiles.
 */
#include "connector/ReceivedMessage.h"

#include <cstdlib>

#include "connector/DocumentSettingsFile.h"
#include "connector/InterchangeHeader.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/AutomationError.h"
#include "platform/Text.h"

namespace halcyra::connector {
namespace {

constexpr const char* kSource = "CFileTransfer.ReceiveFiles";

std::string Text(const pugi::xml_node& node, const char* name) {
  // A missing attribute gives "".
  return node.attribute(name).value();
}

}  // namespace

void RaiseUnplaceable(const platform::ErrorNumber& error, const std::string& document_name) {
  // The message is the error's text, a CRLF, then the document's name followed by "!".
  throw platform::AutomationError(error, kSource,
                                  std::string(error.text) + "\r\n" + document_name + "!");
}

long DocumentIdOf(const envelope::QvlEnvelope& envelope) {
  const std::string& text = envelope.Header().MsgDocID();
  char* end = nullptr;
  const long id = std::strtol(text.c_str(), &end, 10);
  // The id counts only when strtol consumed the whole text: "12x" and "" give 0, while " 12" gives
  // 12, since leading blanks are skipped.
  return !text.empty() && *end == '\0' ? id : 0;
}

ReceivedMessage ReceivedMessage::ForDocument(std::string id, const pugi::xml_node& document) {
  ReceivedMessage message;
  message.id = std::move(id);
  message.document = document;
  message.name_template = Text(document, "RecNameAtt");
  message.row_delimiter = Text(document, "RowDelimiter");
  message.standard = Text(document, "Standard") == "1";
  message.input_path = DocumentSettingsFile::Folder(document, "InputPath");
  message.name = Text(document, "Name");
  message.code = Text(document, "Code");
  message.notification = message.code == DocumentSettingsFile::kNotificationCode;
  // Both the FTP server and its inbound folder must be set.
  message.uploads = !Text(document, "FTPServer").empty() && !Text(document, "FTPInbound").empty();
  return message;
}

void ReceivedMessage::RequireDestination() const {
  if (input_path.empty()) RaiseUnplaceable(platform::kInboundFolderNotFound, name);
  // A template of only whitespace counts as missing.
  if (platform::IsBlank(name_template, platform::kWhitespace))
    RaiseUnplaceable(platform::kInvalidInboundFileName, name);
}

void ReceivedMessage::ReadEnvelope(const envelope::QvlEnvelope& envelope) {
  if (standard) {
    const InterchangeHeader header(envelope.Body().Segments());
    values.interchange_id = header.ControlNumber().value_or("");
    // For a TA1, the date, time and error id come from the interchange it acknowledges, and the
    // transaction id is fixed as "TA1".
    if (header.IsAcknowledgement()) {
      values.transaction_id = "TA1";
      error_interchange_id = header.AcknowledgedControlNumber().value_or("");
      interchange_date = header.AcknowledgedDate().value_or("");
      interchange_time = header.AcknowledgedTime().value_or("");
    } else {
      // A header field that is absent becomes "".
      values.transaction_id = header.TransactionSet().value_or("");
      values.app_rec_id = header.ApplicationReceiver().value_or("");
      error_interchange_id = values.interchange_id;
      interchange_date = header.Date().value_or("");
      interchange_time = header.Time().value_or("");
    }
  }
  // This runs after the X12 part, so a notification's date, time and ids win when both flags are
  // set.
  if (notification) {
    const std::string& date_time = envelope.Header().MsgDateTime();
    const std::size_t blank = date_time.find(' ');
    // The text before the first blank is the date and the rest is the time; with no blank, all of
    // it is the date and the time is "".
    interchange_date = date_time.substr(0, blank);
    interchange_time = blank == std::string::npos ? "" : date_time.substr(blank + 1);
    values.interchange_id = envelope.GetProperty("OrigCtrlNumber");
    error_interchange_id = values.interchange_id;
  }
  values.prefix = envelope.GetProperty("ResFilePrefix");
  values.suffix = envelope.GetProperty("ResFileSuffix");
  values.orig_file_name = envelope.GetProperty("OrigFileName");
  values.payer_name = envelope.GetProperty("PayerShortName");
  values.tax_id = envelope.GetProperty("ProviderTaxID");
  values.npi = envelope.GetProperty("ProviderNpi");
}

std::string ReceivedMessage::OriginalFileName() const {
  // This uses the same fallback as "@OrigFileName" in Expand.
  return values.orig_file_name.empty() ? values.app_rec_id : values.orig_file_name;
}

bool ReceivedMessage::HasErrors(const envelope::QvlEnvelope& envelope) {
  // True as soon as any Error child has ErrorCode "0".
  return static_cast<bool>(envelope.ErrorsNode().select_node("Error[@ErrorCode='0']"));
}

}  // namespace halcyra::connector
