// The account operations of CSettings that talk to the clearinghouse.
#include <cstdlib>

#include "connector/CSettings.h"
#include "connector/ClearinghouseSession.h"
#include "connector/DocumentSettingsFile.h"
#include "connector/mClteUtils.h"
#include "platform/AutomationError.h"

namespace halcyra::connector {
namespace {

constexpr const char* kDocumentListPage = "/qvlhipaaeng/QvlGetIntDocs.asp";
constexpr const char* kChangePasswordPage = "/qvlhipaaeng/QvlChgPwd.asp";

// A numeric attribute of the reply, as the decimal text it converts to.
std::string NumberText(const pugi::xml_node& node, const char* name, const char* source) {
  // A missing attribute reads as "" and fails the end == text test, and trailing text such as
  // "12a" fails too. strtol accepts leading blanks and a sign, so " 007" comes back as "7".
  const char* text = node.attribute(name).value();
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0')
    platform::RaisePlatformError(platform::kTypeMismatch, source, name);
  return std::to_string(value);
}

// An existing attribute is overwritten rather than appended again, so the element never gets the
// same attribute twice.
void SetAttribute(pugi::xml_node element, const char* name, const std::string& value) {
  pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) attribute = element.append_attribute(name);
  attribute.set_value(value.c_str());
}

// A value that is already present, such as a configured port, is left untouched.
void AddIfMissing(pugi::xml_node element, const char* name, const char* value) {
  if (!element.attribute(name)) element.append_attribute(name).set_value(value);
}

void AppendDocument(pugi::xml_node folders, const std::string& id, const std::string& code,
                    const std::string& name, const std::string& is_catalog,
                    const std::string& body_format) {
  const bool x12 = id == "0";
  pugi::xml_node document = folders.append_child("Document");
  const std::pair<const char*, std::string> attributes[] = {
      {"ID", id},
      {"Code", code},
      {"Name", name},
      {"Standard", x12 ? "1" : "0"},
      {"RecNameAtt", x12 ? "@TransactionID_@InterchangeID.TXT" : "EDI_@Date.TXT"},
      {"RowDelimiter", x12 ? "~" : "2"},
      {"IsCatalog", is_catalog},
      {"BodyFormat", body_format},
      {"InputPath", ""},
      {"OutputPath", ""},
      {"HistoryPath", ""},
      {"LocalFileExt", "*.*"},
      {"FTPFileExt", "*.*"},
      {"FTPInbound", ""},
      {"FTPOutbound", ""},
      {"FTPPassword", ""},
      {"FTPPort", "21"},
      {"FTPServer", ""},
      {"FTPUserName", ""},
  };
  for (const auto& [attribute, value] : attributes)
    document.append_attribute(attribute).set_value(value.c_str());
}

// Keeps the configured folders and FTP values of a known document.
void UpdateDocument(pugi::xml_node document, const std::string& id, const std::string& name,
                    const std::string& is_catalog, const std::string& body_format) {
  SetAttribute(document, "ID", id);
  SetAttribute(document, "Name", name);
  // Here any ID of zero or below counts as standard, so "-3" gives "1". Code, RecNameAtt,
  // RowDelimiter and the paths are not touched.
  SetAttribute(document, "Standard", std::atol(id.c_str()) <= 0 ? "1" : "0");
  SetAttribute(document, "IsCatalog", is_catalog);
  SetAttribute(document, "BodyFormat", body_format);
  // Missing FTP and extension attributes get the same defaults AppendDocument writes, so an older
  // entry gains every field.
  AddIfMissing(document, "FTPFileExt", "*.*");
  AddIfMissing(document, "FTPPort", "21");
  for (const char* name_of_empty :
       {"LocalFileExt", "FTPInbound", "FTPOutbound", "FTPPassword", "FTPServer", "FTPUserName"})
    AddIfMissing(document, name_of_empty, "");
}

}  // namespace

// Asks the server for the account's documents and merges them into the document settings file by
// Code. It returns true or throws, and nothing is saved unless every listed document parses.
bool CSettings::GetIntDocuments() {
  constexpr const char* kSource = "GetIntDocuments";
  // A fresh session per operation: nothing of the account outlives the call.
  ClearinghouseSession session(*this);

  pugi::xml_document request;
  request.append_child("Rq").append_attribute("UN").set_value(UserName().c_str());

  std::string body;
  // The body goes out holding the serialized request; whatever it holds after a failed send is
  // appended to the message.
  if (!session.Post(kDocumentListPage, request, body, 1))
    throw platform::AutomationError(platform::kSettingsDownloadFailed, kSource,
                                    std::string(platform::kSettingsDownloadFailed.text) + "\r\n" +
                                        session.SupportNote() +
                                        "and look for the following information:\r\n" + body);

  const ServerReply reply(body);
  if (!reply.Root())
    throw platform::AutomationError(platform::kInvalidSettingsReply, kSource,
                                    std::string(platform::kInvalidSettingsReply.text) +
                                        "\r\nLock Account.\r\n" + session.SupportNote());
  const pugi::xml_node root = reply.Root();
  const ServerReplyStatus status = reply.Status();
  // The server's own code and description are passed on in the message text, while the error
  // number stays kSettingsReplyError.
  if (!status.success)
    throw platform::AutomationError(platform::kSettingsReplyError, kSource,
                                    std::string(platform::kSettingsReplyError.text) + "\r\n" +
                                        session.SupportNote() +
                                        "the following information:\r\nErrorCode: " + status.code +
                                        ", ErrorDescription:" + status.description);

  // On a first download there is no file yet, so the merge starts from an empty Folders root.
  DocumentSettingsFile folders = DocumentSettingsFile::LoadOrCreate();
  for (pugi::xml_node listed : root.children()) {
    // Text and comment nodes between the listed documents are skipped.
    if (listed.type() != pugi::node_element) continue;
    // A non-numeric ID, IsCatalog or BodyFormat throws here, before Save, so the file on disk
    // stays as it was.
    const std::string id = NumberText(listed, "ID", kSource);
    const std::string document_code = listed.attribute("Code").value();
    const std::string name = listed.attribute("Name").value();
    const std::string is_catalog = NumberText(listed, "IsCatalog", kSource);
    const std::string body_format = NumberText(listed, "BodyFormat", kSource);
    // FindByCode returns the first match. A later listing with the same code, including one
    // appended earlier in this loop, updates that same entry again.
    if (pugi::xml_node known = folders.FindByCode(document_code))
      UpdateDocument(known, id, name, is_catalog, body_format);
    else
      AppendDocument(folders.Root(), id, document_code, name, is_catalog, body_format);
  }
  folders.Save();
  return true;
}

// The local checks run in order (old password, confirmation, rules) before anything is sent.
bool CSettings::ChangePassword(const std::string& OldPassword, const std::string& NewPassword,
                               const std::string& Confirmation) {
  constexpr const char* kSource = "ChangePassword";
  if (OldPassword != Password())
    platform::RaisePlatformError(platform::kInvalidOldPassword, kSource);
  if (NewPassword != Confirmation)
    platform::RaisePlatformError(platform::kPasswordConfirmationDiffers, kSource);
  // A non-zero result of the rule check becomes the error number itself.
  if (int rule = mClteUtils::CheckPasswordRules(UserName(), OldPassword, NewPassword))
    throw platform::AutomationError(rule, kSource, std::string(platform::kInvalidNewPasswordText));

  pugi::xml_document request;
  pugi::xml_node root = request.append_child("Req");
  root.append_attribute("UN").set_value(UserName().c_str());
  root.append_attribute("PW").set_value(OldPassword.c_str());
  root.append_attribute("NP").set_value(NewPassword.c_str());

  // The old password is the stored one (checked above): the session posts with it.
  std::string body;
  // A temporary session built from these settings signs in with the stored password, which equals
  // OldPassword.
  if (!ClearinghouseSession(*this).Post(kChangePasswordPage, request, body))
    throw platform::AutomationError(platform::kPasswordPostFailed, kSource, body);

  const ServerReply reply(body);
  if (!reply.Root()) platform::RaisePlatformError(platform::kInvalidPasswordReply, kSource);
  const ServerReplyStatus status = reply.Status();
  if (!status.success) {
    // A code that is no number is an invalid response, never error 0.
    if (!status.numeric)
      throw platform::AutomationError(platform::kInvalidPasswordReply, kSource,
                                      std::string(platform::kInvalidPasswordReply.text) +
                                          ": error code \"" + status.code + "\" is not a number (" +
                                          status.description + ")");
    // A numeric server code is raised as the error number, with the server's description.
    throw platform::AutomationError(status.number, kSource, status.description);
  }
  // The stored password changes only after the server accepts, so any earlier failure keeps the
  // old one.
  SetPassword(NewPassword);
  return true;
}

}  // namespace halcyra::connector
