#include "Pages.h"

#include "connector/mClteUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "Acknowledgements.h"
#include "ReferenceData.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace clearinghouse_sim {
namespace {

// Keeps CR characters in values: envelopes carry them in segment texts.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Serialize(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::string Status(const std::string& root, const std::string& ec, const std::string& ed) {
  pugi::xml_document document;
  pugi::xml_node node = document.append_child(root.c_str());
  node.append_attribute("EC") = ec.c_str();
  node.append_attribute("ED") = ed.c_str();
  return Serialize(document);
}

bool Parse(pugi::xml_document& document, const std::string& text, std::string& error) {
  pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) error = result.description();
  return static_cast<bool>(result);
}

// The request's user name must be the authenticated account's when it is given.
bool SameUser(const pugi::xml_node& node, const std::string& account) {
  pugi::xml_attribute user = node.attribute("UN");
  return !user || Lower(user.as_string()) == Lower(account);
}

const char* kWrongUser = "The user name does not match the account";

}  // namespace

Pages::Pages(AccountStore& accounts, MessageStore& messages, std::string data_folder,
             std::string state_folder, bool auto_ack)
    : accounts_(accounts),
      messages_(messages),
      data_folder_(std::move(data_folder)),
      state_folder_(std::move(state_folder)),
      auto_ack_(auto_ack),
      ack_controls_(state_folder_ + "/ack-control.txt", 900000001),
      files_(state_folder_),
      catalogs_(state_folder_) {}

std::optional<std::string> Pages::Handle(const std::string& account, const std::string& path,
                                         const std::string& body) {
  const std::string page = Lower(path);
  // The formatted-body page answers in text: its failures too, never as HTTP 500.
  if (page == "/qvlhipaaeng/submitformattedbody.asp") {
    try {
      return files_.FormattedChunk(account, body);
    } catch (const std::exception& error) {
      return std::string("ERROR: ") + error.what();
    }
  }
  if (page == "/qvlhipaaeng/qvldocformsubmit.asp") return DocumentSubmit(account, body);
  if (page == "/qvlhipaaeng/qvlmainrec.asp") return files_.FilePart(account, body);
  if (page == "/qvlhipaaeng/qvldirlist.asp") return DirList(account, body);
  if (page == "/qvlhipaaeng/qvlcatalogs.asp") return Catalogs(account, body);
  if (page == "/qvlhipaaeng/qvlgetintdocs.asp") return InterchangeDocuments(account, body);
  if (page == "/qvlhipaaeng/qvlchgpwd.asp") return ChangePassword(account, body);
  if (page == "/qvlhipaaeng/qvclaimsyncprof.asp") return Synchronization(account, body);
  return std::nullopt;
}

std::string Pages::DocumentSubmit(const std::string& account, const std::string& body) {
  pugi::xml_document document;
  std::string error;
  if (!Parse(document, body, error) || !document.document_element())
    return Status("Reply", "2", "Invalid document: " + error);
  if (auto_ack_) {
    long control = NextAckControlNumber();
    for (const std::string& envelope :
         AcknowledgementEnvelopes(document.document_element(), control))
      messages_.Put(account, envelope);
  }
  return Status("Reply", "0", "Document accepted");
}

// Control numbers of our own interchanges, two per acknowledged document.
long Pages::NextAckControlNumber() {
  return static_cast<long>(ack_controls_.Take(2));
}

std::string Pages::DirList(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || std::string(request.document_element().name()) != "RQ")
    return Status("DirList", "2", "Invalid request");
  pugi::xml_node header = request.document_element().child("RH");
  if (!SameUser(header, account)) return Status("DirList", "5", kWrongUser);

  for (pugi::xpath_node ack : request.select_nodes("/RQ/MsgIDs/Msg")) {
    const std::string id = ack.node().attribute("ID").as_string();
    try {
      messages_.Acknowledge(account, std::stoll(id));
    } catch (const std::exception&) {
      // an ID that was never ours acknowledges nothing
    }
  }

  int size = header.attribute("SZ").as_int(250);
  size = std::clamp(size, 1, 1000);
  auto waiting = messages_.Waiting(account, static_cast<std::size_t>(size));
  bool more = messages_.WaitingCount(account) > waiting.size();

  pugi::xml_document reply;
  pugi::xml_node root = reply.append_child("DirList");
  root.append_attribute("EC") = "0";
  root.append_attribute("ED") = "";
  root.append_attribute("MoreMsgs") = more ? "True" : "False";
  for (const auto& message : waiting) {
    pugi::xml_node entry = root.append_child("Msg");
    entry.append_attribute("MsgID") = std::to_string(message.id).c_str();
    pugi::xml_document envelope;
    if (Parse(envelope, message.envelope_xml, error))
      entry.append_copy(envelope.document_element());
  }
  return Serialize(reply);
}

std::string Pages::Catalogs(const std::string& account, const std::string& body) {
  pugi::xml_document document;
  std::string error;
  if (!Parse(document, body, error) || !document.document_element())
    return Status("Reply", "2", "Invalid catalog block: " + error);
  // The blocks of the catalog component are joined; other blocks are only taken.
  if (std::string(document.document_element().name()) == "CatalogBlock")
    return catalogs_.Block(account, body);
  return Status("Reply", "0", "Catalog block received");
}

std::string Pages::InterchangeDocuments(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || !request.document_element())
    return Status("Documents", "2", "Invalid request");
  if (!SameUser(request.document_element(), account)) return Status("Documents", "5", kWrongUser);
  pugi::xml_document documents;
  if (!documents.load_file((data_folder_ + "/intdocs.xml").c_str()))
    return Status("Documents", "9", "Document list not available");
  pugi::xml_node root = documents.document_element();
  root.prepend_attribute("ED") = "";
  root.prepend_attribute("EC") = "0";
  return Serialize(documents);
}

std::string Pages::ChangePassword(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || !request.document_element())
    return Status("Reply", "2", "Invalid request");
  pugi::xml_node root = request.document_element();
  if (!SameUser(root, account)) return Status("Reply", "5", kWrongUser);
  const std::string old_password = root.attribute("PW").as_string();
  const std::string new_password = root.attribute("NP").as_string();
  if (!accounts_.Verify(account, old_password)) return Status("Reply", "8", "Invalid old password");
  // The clearinghouse applies the same rules the client checks before posting.
  int code = halcyra::connector::mClteUtils::CheckPasswordRules(
      root.attribute("UN").as_string(account.c_str()), old_password, new_password);
  if (code != 0)
    return Status("Reply", std::to_string(code),
                  halcyra::connector::mClteUtils::PasswordRuleMessage(code));
  accounts_.SetPassword(account, new_password);
  return Status("Reply", "0", "Password changed");
}

std::string Pages::Synchronization(const std::string& account, const std::string& body) {
  pugi::xml_document request;
  std::string error;
  if (!Parse(request, body, error) || std::string(request.document_element().name()) != "Req")
    return Status("Sync", "2", "Invalid request");
  pugi::xml_node root = request.document_element();
  if (!SameUser(root, account)) return Status("Sync", "5", kWrongUser);
  const int request_id = root.attribute("RequestID").as_int();
  if (request_id < 1 || request_id > 5)
    return Status("Sync", "6", "Unknown synchronization request");
  std::string reply = ReferenceData(data_folder_, state_folder_)
                          .Reply(request_id, root.attribute("LastUpdate").as_string());
  if (reply.empty()) return Status("Sync", "9", "Synchronization data not available");
  return reply;
}

}  // namespace clearinghouse_sim
