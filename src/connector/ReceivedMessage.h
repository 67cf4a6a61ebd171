#pragma once

#include <pugixml.hpp>

#include <string>

#include "connector/ReceivedFileName.h"
#include "platform/ErrorNumbers.h"

namespace halcyra::connector {

namespace envelope {
class QvlEnvelope;
}  // namespace envelope

// What one received message is and where it goes, read from its envelope and its
// document's settings (Folders.qvl) without touching a file. Plain values; the
// document node belongs to the receiver's document settings. Not thread-safe.
struct ReceivedMessage {
  std::string id;  // MsgID
  pugi::xml_node document;
  std::string code;
  std::string name;
  std::string input_path;  // the inbound folder, "" when none is set
  std::string name_template;
  std::string row_delimiter;
  bool standard = false;      // an X12 interchange
  bool notification = false;  // one of the clearinghouse's notifications
  bool uploads = false;       // also goes to the document's FTP inbound folder
  received_file_name::NameValues values;
  // The interchange the message's errors are about (for the error events).
  std::string error_interchange_id;
  std::string interchange_date;
  std::string interchange_time;

  // The document's part of the description.
  static ReceivedMessage ForDocument(std::string id, const pugi::xml_node& document);
  // Raises when the message cannot be placed: no inbound folder, no name template.
  void RequireDestination() const;
  // The envelope's part: the interchange's or notification's header and the
  // properties that fill in the file name.
  void ReadEnvelope(const envelope::QvlEnvelope& envelope);
  // The file the message answers: OrigFileName, else the group's application receiver.
  std::string OriginalFileName() const;
  // At least one error of the envelope is an "ErrorCode 0" error.
  static bool HasErrors(const envelope::QvlEnvelope& envelope);
};

// Raises `error` (no inbound folder, an unusable file name) for the document named.
[[noreturn]] void RaiseUnplaceable(const platform::ErrorNumber& error,
                                   const std::string& document_name);

// The document a message names (its envelope's MsgDocID, 0 when that is no number).
long DocumentIdOf(const envelope::QvlEnvelope& envelope);

}  // namespace halcyra::connector
