#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/Connection.h"

namespace halcyra::sync::notification_store {

// The sentence that marks a duplicate claim in an error message (any letter case).
inline constexpr std::string_view kDuplicateClaimSentence =
    "Claim is Rejected as a Duplicate Claim";

// One error item of a notification: the ErrorLog row it becomes (texts already cut to
// their columns) and the values its OnNotification event carries (uncut).
struct ErrorItem {
  std::string message;           // ErrorMessage, first 255 characters
  std::string name;              // Name, first 50
  std::string data_element;      // DataElement, first 50
  std::string error_data;        // ErrorData, first 255
  std::string error_level;       // ErrorLevel as it came
  std::string int_ctrl_number;   // IntCtrlNumber, first 20
  std::string document_id;       // DocumentID, first 15
  std::string reference_number;  // ReferenceNumber, first 30
  long code = 0;                 // stored error code: 0, 1, or 2 for a duplicate claim

  std::string event_ctrl_number;  // IntCtrlNumber as it came
  std::string event_reference;    // ReferenceNumber as it came

  bool SameRow(const ErrorItem& other) const;
};

// 2 when the message contains the duplicate-claim sentence, else 1 for ErrorCode
// "0", else 0.
long StoredErrorCode(std::string_view error_message, std::string_view error_code);

// The first `count` characters (not bytes) of a UTF-8 text.
std::string FirstCharacters(std::string_view text, std::size_t count);

// The items of an error list (its element children, in order). A missing required
// attribute raises kInvalidUseOfNull; missing optional ones read as empty.
std::vector<ErrorItem> ReadErrorItems(const pugi::xml_node& ErrorList);

// The identity of the message that carries these items: a digest of the fields that
// name it (its header, document code, ...) and of every item, so the same
// message delivered again has the same identity and any other message another.
std::string MessageIdentity(const std::vector<std::string>& header,
                            const std::vector<ErrorItem>& items);

// Inserts one ErrorLog row per item, bound as parameters, inside the caller's
// transaction. Rows an earlier application of the same message wrote are not written
// again: an item whose row (every column equal) is already there as often as the
// message holds it is skipped. Returns the number of rows inserted.
long SaveNotificationErrors(platform::database::Connection& connection,
                            const std::vector<ErrorItem>& items);

// A notification's file report: its XML text and the control number of its
// interchange (FileInfo/Interchange/@ControlNumber; empty when missing).
struct FileReport {
  std::string xml;
  std::string control_number;
};

// The first FileReport element at or below the node; nothing when there is none.
std::optional<FileReport> FindFileReport(const pugi::xml_node& ReportDocument);

// Stores the report on the claim batch with the highest BatchID that carries its
// control number, inside the caller's transaction. A report without a control
// number, or whose number no batch carries, changes nothing. Returns the BatchID
// written, or 0 when nothing changed (also when the batch has this report already).
long SaveFileReport(platform::database::Connection& connection, const FileReport& report);

// Whether a claim batch carries this interchange control number (an empty one never).
bool BatchCarries(platform::database::Connection& connection, const std::string& control_number);

}  // namespace halcyra::sync::notification_store
