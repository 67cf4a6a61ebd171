#include "Server.h"

#include <sys/stat.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "ConnectionThreads.h"
#include "PrivateFile.h"
#include "TestMessages.h"
#include "XmlReplies.h"
#include "platform/Cp1252.h"
#include "platform/Text.h"

namespace clearinghouse_sim {
namespace {

constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

std::string Base64Decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  int buffer = 0, bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = value(c);
    if (v < 0) return {};
    buffer = (buffer << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

struct Credentials {
  std::string user;
  std::string password;
};

Credentials BasicCredentials(const httplib::Request& request) {
  const std::string header = request.get_header_value("Authorization");
  if (halcyra::platform::AsciiLowerCase(header.substr(0, 6)) != "basic ") return {};
  std::string decoded = Base64Decode(header.substr(6));
  auto colon = decoded.find(':');
  if (colon == std::string::npos) return {};
  return {decoded.substr(0, colon), decoded.substr(colon + 1)};
}

void XmlReply(httplib::Response& response, const std::string& text) {
  response.set_content(text, "text/xml; charset=utf-8");
}

// The log on disk never holds the passwords of a password change in clear.
std::string RedactPasswords(const std::string& body) {
  pugi::xml_document document;
  if (!document.load_buffer(body.data(), body.size(), kParseOptions)) return body;
  pugi::xml_node root = document.document_element();
  if (!root.attribute("PW") && !root.attribute("NP")) return body;
  for (const char* name : {"PW", "NP"})
    if (pugi::xml_attribute attribute = root.attribute(name)) attribute = "********";
  return Serialize(document);
}

// The highest SEQ of received/SEQ.xml, for a log written before its counter file.
std::int64_t HighestReceived(const std::string& folder) {
  std::filesystem::create_directories(folder);
  RemoveTemporaries(folder);
  std::int64_t highest = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".xml") continue;
    try {
      highest = std::max<std::int64_t>(highest, std::stoll(file.path().stem().string()));
    } catch (const std::exception&) {
    }
  }
  return highest;
}

// An unauthenticated client gets its answer without its body being kept: a small
// body is read and dropped so the answer reaches it; a large one is not read at all
// and the connection is closed after the answer.
void DropBody(const httplib::ContentReader& content_reader, httplib::Response& response) {
  constexpr std::size_t kReadAtMost = 64 * 1024;
  std::size_t seen = 0;
  bool complete = content_reader([&seen](const char*, std::size_t length) {
    seen += length;
    return seen <= kReadAtMost;
  });
  if (!complete) response.set_header("Connection", "close");
}

std::unique_ptr<httplib::Server> MakeHttpServer(const ServerOptions& options) {
  if (options.plain_http) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(options.cert_file.c_str(), options.key_file.c_str());
}

}  // namespace

Server::Server(const ServerOptions& options)
    : options_(options),
      server_(MakeHttpServer(options)),
      accounts_(options.state_folder + "/accounts.txt"),
      messages_(options.state_folder + "/mailbox"),
      pages_(accounts_, messages_, options.data_folder, options.state_folder, options.auto_ack,
             options.claim_results),
      received_seq_(options.state_folder + "/received/next-seq",
                    HighestReceived(options.state_folder + "/received") + 1) {
  ::chmod((options_.state_folder + "/received").c_str(), 0700);
  // Small replies leave at once instead of waiting for the client's delayed ACK.
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(1000);
  server_->set_payload_max_length(options_.max_body_bytes);
  const std::size_t max_threads = options_.max_threads;
  server_->new_task_queue = [max_threads] { return new ConnectionThreads(max_threads); };
  if (options_.test_hooks) AddTestHooks();
  // Every POST but the hooks; the body is read only once the account is known.
  server_->Post(R"(^/(?!test/).*)",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& content_reader) {
                  HandlePage(request, response, content_reader);
                });
}

int Server::Bind(int port) {
  if (port == 0) return server_->bind_to_any_port("127.0.0.1");
  return server_->bind_to_port("127.0.0.1", port) ? port : -1;
}

void Server::Record(const std::string& page, const std::string& account, const std::string& body) {
  Received entry{received_seq_.Next(), page, account, body};
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("Request");
  node.append_attribute("Seq") = static_cast<long long>(entry.seq);
  node.append_attribute("Page") = page.c_str();
  node.append_attribute("Account") = account.c_str();
  node.append_attribute("Body") = RedactPasswords(body).c_str();
  try {
    WritePrivateFile(options_.state_folder + "/received/" + std::to_string(entry.seq) + ".xml",
                     Serialize(document));
  } catch (const std::exception&) {
    // the log on disk is for people; the in-memory one serves the tests
  }
  std::lock_guard lock(received_mutex_);
  received_.push_back(std::move(entry));
}

Faults Server::TakeFault(const std::string& page) {
  std::lock_guard lock(faults_mutex_);
  if (!faults_on_ || faults_.remaining == 0) return {};
  if (!faults_.page.empty() && !halcyra::platform::EqualsIgnoreCase(faults_.page, page)) return {};
  if (faults_.remaining > 0) --faults_.remaining;
  return faults_;
}

void Server::HandlePage(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& content_reader) {
  Credentials credentials = BasicCredentials(request);
  Faults fault = TakeFault(request.path);

  if (fault.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault.delay_ms));
  if (fault.drop) {
    response.set_header("Connection", "close");
    response.set_content_provider(64, "text/xml",
                                  [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }

  bool authenticated = !fault.refuse && !credentials.user.empty() &&
                       accounts_.Verify(credentials.user, credentials.password);
  if (!authenticated) {
    DropBody(content_reader, response);
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"Halcyra Clearinghouse\"");
    response.set_content("Unauthorized", "text/plain");
    return;
  }

  std::string body;
  bool too_large = false;
  bool complete = content_reader([&](const char* data, std::size_t length) {
    if (body.size() + length > options_.max_body_bytes) {
      too_large = true;
      return false;
    }
    body.append(data, length);
    return true;
  });
  if (!complete) {
    response.set_header("Connection", "close");
    if (too_large || response.status == 413) {
      response.status = 413;
      response.set_content(
          "Payload Too Large: the limit is " + std::to_string(options_.max_body_bytes) + " bytes",
          "text/plain");
    } else {
      response.status = 400;
      response.set_content("The request body could not be read", "text/plain");
    }
    return;
  }
  Record(request.path, credentials.user, body);

  if (fault.status != 0) {
    response.status = fault.status;
    response.set_content("The server could not answer the request.", "text/plain");
    return;
  }
  if (fault.not_xml) {
    response.set_content("Service is temporarily unavailable, please try again later.",
                         "text/plain");
    return;
  }
  std::optional<std::string> reply;
  if (!fault.ec.empty() || fault.no_status) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Reply");
    if (!fault.no_status) {
      root.append_attribute("EC") = fault.ec.c_str();
      root.append_attribute("ED") = fault.ed.c_str();
    }
    root.append_attribute("MoreMsgs") = "False";
    reply = Serialize(document);
  } else {
    try {
      reply = pages_.Handle(credentials.user, request.path, body);
    } catch (const std::exception& error) {
      response.status = 500;
      response.set_content(std::string("Server error: ") + error.what(), "text/plain");
      return;
    }
  }
  if (!reply) {
    response.status = 404;
    response.set_content("No such page", "text/plain");
    return;
  }
  if (fault.cp1252)
    response.set_content(halcyra::platform::EncodeCp1252(*reply), "text/xml; charset=windows-1252");
  else
    XmlReply(response, *reply);
}

void Server::AddTestHooks() {
  // The files joined by QvlMainRec.asp, and one file's bytes.
  server_->Get("/test/files", [this](const httplib::Request&, httplib::Response& response) {
    XmlReply(response, pages_.Files().ListXml());
  });
  server_->Get("/test/file", [this](const httplib::Request& request, httplib::Response& response) {
    std::optional<std::string> content = pages_.Files().Content(request.get_param_value("token"));
    if (!content) {
      response.status = 404;
      return;
    }
    response.set_content(*content, "application/octet-stream");
  });
  // The catalogs joined by QvlCatalogs.asp, and one catalog's bytes.
  server_->Get("/test/catalogs", [this](const httplib::Request&, httplib::Response& response) {
    XmlReply(response, pages_.CatalogFiles().ListXml());
  });
  server_->Get("/test/catalog",
               [this](const httplib::Request& request, httplib::Response& response) {
                 std::optional<std::string> content =
                     pages_.CatalogFiles().Content(request.get_param_value("token"));
                 if (!content) {
                   response.status = 404;
                   return;
                 }
                 response.set_content(*content, "application/octet-stream");
               });
  // <Account Name="..." Password="..."/>: creates the account or sets its password.
  server_->Post("/test/accounts",
                [this](const httplib::Request& request, httplib::Response& response) {
                  pugi::xml_document document;
                  document.load_string(request.body.c_str());
                  pugi::xml_node account = document.child("Account");
                  std::string name = account.attribute("Name").as_string();
                  if (!AccountStore::ValidName(name)) {
                    response.status = 400;
                    return;
                  }
                  accounts_.SetPassword(name, account.attribute("Password").as_string());
                  XmlReply(response, "<Ok/>");
                });

  // Body: an Envelope element. Answers <Put MsgID="n"/>.
  server_->Post(
      "/test/messages", [this](const httplib::Request& request, httplib::Response& response) {
        std::string account = request.get_param_value("account");
        pugi::xml_document envelope;
        if (!AccountStore::ValidName(account) ||
            !envelope.load_buffer(request.body.data(), request.body.size(), kParseOptions) ||
            std::string(envelope.document_element().name()) != "Envelope") {
          response.status = 400;
          response.set_content("Expected ?account=NAME and an Envelope element", "text/plain");
          return;
        }
        std::int64_t id = messages_.Put(account, Serialize(envelope));
        XmlReply(response, "<Put MsgID=\"" + std::to_string(id) + "\"/>");
      });

  // <TA1/>, <FA/>, <Status/> or <Notification/> (TestMessages.h): builds that message
  // and queues it. Answers <Put MsgID="n" ControlNumber="..."/>.
  server_->Post("/test/acknowledgements", [this](const httplib::Request& request,
                                                 httplib::Response& response) {
    std::string account = request.get_param_value("account");
    pugi::xml_document description;
    std::optional<TestMessage> message;
    if (AccountStore::ValidName(account) &&
        description.load_buffer(request.body.data(), request.body.size(), kParseOptions))
      message =
          BuildTestMessage(description.document_element(), account, pages_.TakeControlNumber());
    if (!message) {
      response.status = 400;
      response.set_content("Expected ?account=NAME and a TA1, FA, Status or Notification",
                           "text/plain");
      return;
    }
    std::int64_t id = messages_.Put(account, message->envelope_xml);
    pugi::xml_document reply;
    pugi::xml_node put = reply.append_child("Put");
    put.append_attribute("MsgID") = static_cast<long long>(id);
    put.append_attribute("ControlNumber") = message->control_number.c_str();
    XmlReply(response, Serialize(reply));
  });

  // <Messages><Msg MsgID="n"/>...</Messages>: what is waiting for the account.
  server_->Get(
      "/test/messages", [this](const httplib::Request& request, httplib::Response& response) {
        std::string account = request.get_param_value("account");
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("Messages");
        for (const auto& message : messages_.Waiting(account, SIZE_MAX))
          root.append_child("Msg").append_attribute("MsgID") = static_cast<long long>(message.id);
        XmlReply(response, Serialize(document));
      });

  // <Received><Request Seq Page Account Body/>...</Received>, optionally ?page=PATH.
  server_->Get(
      "/test/received", [this](const httplib::Request& request, httplib::Response& response) {
        std::string page = halcyra::platform::AsciiLowerCase(request.get_param_value("page"));
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("Received");
        std::lock_guard lock(received_mutex_);
        for (const auto& entry : received_) {
          if (!page.empty() && halcyra::platform::AsciiLowerCase(entry.page) != page) continue;
          pugi::xml_node node = root.append_child("Request");
          node.append_attribute("Seq") = static_cast<long long>(entry.seq);
          node.append_attribute("Page") = entry.page.c_str();
          node.append_attribute("Account") = entry.account.c_str();
          node.append_attribute("Body") = entry.body.c_str();
        }
        XmlReply(response, Serialize(document));
      });

  server_->Delete("/test/received", [this](const httplib::Request&, httplib::Response& response) {
    std::lock_guard lock(received_mutex_);
    received_.clear();
    XmlReply(response, "<Ok/>");
  });

  // <Faults Page="" Count="" DelayMs="" Drop="1" Refuse="1" Status="500" NotXml="1"
  //         EC="" ED="" NoStatus="1" Cp1252="1"/>: replaces the switches.
  server_->Post("/test/faults",
                [this](const httplib::Request& request, httplib::Response& response) {
                  pugi::xml_document document;
                  document.load_string(request.body.c_str());
                  pugi::xml_node node = document.child("Faults");
                  if (!node) {
                    response.status = 400;
                    return;
                  }
                  Faults faults;
                  faults.page = node.attribute("Page").as_string();
                  faults.remaining = node.attribute("Count").as_int(-1);
                  faults.delay_ms = node.attribute("DelayMs").as_int(0);
                  faults.drop = node.attribute("Drop").as_bool();
                  faults.refuse = node.attribute("Refuse").as_bool();
                  faults.status = node.attribute("Status").as_int(0);
                  faults.not_xml = node.attribute("NotXml").as_bool();
                  faults.ec = node.attribute("EC").as_string();
                  faults.ed = node.attribute("ED").as_string();
                  faults.no_status = node.attribute("NoStatus").as_bool();
                  faults.cp1252 = node.attribute("Cp1252").as_bool();
                  std::lock_guard lock(faults_mutex_);
                  faults_ = faults;
                  faults_on_ = true;
                  XmlReply(response, "<Ok/>");
                });

  server_->Delete("/test/faults", [this](const httplib::Request&, httplib::Response& response) {
    std::lock_guard lock(faults_mutex_);
    faults_ = Faults();
    faults_on_ = false;
    XmlReply(response, "<Ok/>");
  });
}

}  // namespace clearinghouse_sim
