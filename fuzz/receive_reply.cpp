// A reply to the receive request, as CFileTransfer.ReceiveFiles reads it: the
// reply's status, then per message its envelope, the document it names and the
// interchange or notification header that fills in the file name.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "connector/DocumentSettingsFile.h"
#include "connector/ReceivedMessage.h"
#include "connector/ServerReply.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/AutomationError.h"
#include "platform/ScrambledXml.h"

using namespace halcyra::connector;

namespace {

// The receiver's parse options: line ends inside values stay as sent.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

// One document of each kind the receiver tells apart: X12, a notification, plain
// text, and one without an inbound folder.
constexpr const char* kFolders =
    "<Folders>"
    "<Document ID='0' Code='837P' Name='Claims' Standard='1' InputPath='/in' "
    "RecNameAtt='@TransID_@InterchangeID_@AppRecID.TXT' RowDelimiter='2'/>"
    "<Document ID='1' Code='QVLNOTIFMSG' Name='Notifications' Standard='0' InputPath='/in' "
    "RecNameAtt='@Prefix@OrigFileName@Suffix.htm'/>"
    "<Document ID='2' Code='RPT' Name='Reports' Standard='0' InputPath='/in' "
    "RecNameAtt='@PayerName-@TaxID-@NPI.TXT' FTPServer='ftp' FTPInbound='/x'/>"
    "<Document ID='3' Code='X' Name='Nowhere' Standard='1' RecNameAtt='a.txt'/>"
    "</Folders>";

const DocumentSettingsFile& Documents() {
  static const DocumentSettingsFile kDocuments = [] {
    pugi::xml_document folders;
    folders.load_string(kFolders);
    const std::string path = halcyra::fuzz::ScratchFolder() + "/Folders.qvl";
    halcyra::platform::SaveScrambledXml(path, folders);
    return DocumentSettingsFile::Load(path);
  }();
  return kDocuments;
}

void Describe(const pugi::xml_node& message, envelope::QvlEnvelope& envelope) {
  const pugi::xml_node envelope_node = message.child("Envelope");
  if (!envelope_node || !envelope.LoadNode(envelope_node)) return;
  const pugi::xml_node document = Documents().FindById(DocumentIdOf(envelope));
  if (!document) return;
  ReceivedMessage received =
      ReceivedMessage::ForDocument(message.attribute("MsgID").value(), document);
  received.RequireDestination();
  received.ReadEnvelope(envelope);
  (void)received.OriginalFileName();
  (void)ReceivedMessage::HasErrors(envelope);
  (void)envelope.ErrorCount();
  (void)envelope.Body().Delimiter();
  (void)envelope.EnvelopeXML();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ServerReply reply(halcyra::fuzz::Text(data, size), kParseOptions);
  (void)reply.ParseError();
  const ServerReplyStatus status = reply.Status();
  if (!reply.IsXml() || !reply.Root() || !status.success) return 0;
  envelope::QvlEnvelope envelope;
  for (pugi::xml_node message = reply.Root().first_child(); message;
       message = message.next_sibling()) {
    if (message.type() != pugi::node_element) continue;
    try {
      Describe(message, envelope);
    } catch (const halcyra::platform::AutomationError&) {
      // a message the receiver refuses (no segments, no destination) ends the run
    }
  }
  // The envelope read on its own, as LoadXML does with stored text.
  envelope::QvlEnvelope alone;
  if (alone.LoadXML(halcyra::fuzz::Text(data, size))) (void)alone.EnvelopeXML();
  return 0;
}
