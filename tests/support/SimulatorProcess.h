#pragma once

// The simulated clearinghouse as a real process on a free loopback port, for tests.
// Link PkgConfig::HTTPLIB, pugixml::pugixml and HalcyraTestSupport, and add a
// dependency on the clearinghouse-sim target. The program is looked up beside the
// test program (the build's bin folder) unless HALCYRA_CLEARINGHOUSE_SIM names it.
//
//   SimulatorProcess sim(SimulatorProcess::Accounts{{"practice1", "Bayside#2026"}});
//   broker.SetHost(sim.Host());          // "127.0.0.1:PORT"
//   broker.SetCAFile(sim.CertFile());    // or HALCYRA_BROKER_CAFILE=sim.CertFile()
//   std::string id = sim.PutMessage("practice1", envelope.EnvelopeXML());

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempFolder.h"

struct SimulatorOptions {
  bool plain_http = false;  // HTTP instead of HTTPS
  bool auto_ack = false;    // a TA1 and a 997 queued for every accepted claim document
  bool claim_results = false;  // claim documents reviewed: TA1, 997 and claim results queued
};

// Less common ways to start the server.
struct SimulatorLaunch {
  std::string state_folder;             // reuse this state (a restart); default: a fresh one
  std::vector<std::string> extra_args;  // more command-line options
  std::string standard_input;           // fed to the server, then closed
};

class SimulatorProcess {
 public:
  struct ReceivedRequest {
    std::string page;
    std::string account;
    std::string body;
  };

  using Accounts = std::vector<std::pair<std::string, std::string>>;

  // Starts the server with these accounts (name, password).
  explicit SimulatorProcess(const Accounts& accounts = {}, SimulatorOptions options = {},
                            const SimulatorLaunch& launch = SimulatorLaunch())
      : plain_http_(options.plain_http),
        state_path_(launch.state_folder.empty() ? state_.path() : launch.state_folder) {
    std::vector<std::string> args = {ProgramPath(), "--port",    "0",
                                     "--state",     state_path_, "--test-hooks"};
    if (options.plain_http) args.push_back("--http");
    if (options.auto_ack) args.push_back("--auto-ack");
    if (options.claim_results) args.push_back("--claim-results");
    args.insert(args.end(), launch.extra_args.begin(), launch.extra_args.end());
    int input[2];
    if (pipe(input) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(input[0], 0);
      close(input[0]);
      close(input[1]);
      // The server's own output goes to sim.log beside its state folder's files.
      std::filesystem::create_directories(state_path_);
      int log = open((state_path_ + "/sim.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    if (!launch.standard_input.empty() &&
        write(input[1], launch.standard_input.data(), launch.standard_input.size()) < 0)
      throw std::runtime_error("cannot write to the simulator");
    close(input[1]);
    WaitUntilReady();
    for (const auto& [name, password] : accounts) AddAccount(name, password);
  }

  ~SimulatorProcess() { Stop(); }

  // Stops the server with SIGTERM (SIGKILL when it does not end).
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
  }
  // Ends the server at once, as kill -9 does.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  pid_t Pid() const { return pid_; }
  int Port() const { return port_; }
  // The value for the broker's Host.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The server's self-signed certificate, the CA file for the broker.
  const std::string& CertFile() const { return cert_; }
  const std::string& StateFolder() const { return state_path_; }

  void AddAccount(const std::string& name, const std::string& password) {
    pugi::xml_document document;
    auto node = document.append_child("Account");
    node.append_attribute("Name") = name.c_str();
    node.append_attribute("Password") = password.c_str();
    Call("POST", "/test/accounts", Xml(document));
  }

  // Queues a message (an Envelope element) for the account; returns its MsgID.
  std::string PutMessage(const std::string& account, const std::string& envelope_xml) {
    pugi::xml_document reply;
    reply.load_string(Call("POST", "/test/messages?account=" + account, envelope_xml).c_str());
    return reply.child("Put").attribute("MsgID").as_string();
  }

  // Queues a message built by the server from a short description (<TA1/>, <FA/>,
  // <Status/>, <Notification/>; see the simulator's README). Returns the MsgID and
  // the message's control number.
  std::pair<std::string, std::string> QueueAcknowledgement(const std::string& account,
                                                           const std::string& description) {
    pugi::xml_document reply;
    reply.load_string(
        Call("POST", "/test/acknowledgements?account=" + account, description).c_str());
    return {reply.child("Put").attribute("MsgID").as_string(),
            reply.child("Put").attribute("ControlNumber").as_string()};
  }

  // MsgIDs still waiting for the account.
  std::vector<std::string> WaitingMessages(const std::string& account) {
    pugi::xml_document reply;
    reply.load_string(Call("GET", "/test/messages?account=" + account).c_str());
    std::vector<std::string> ids;
    for (auto msg : reply.child("Messages").children("Msg"))
      ids.push_back(msg.attribute("MsgID").as_string());
    return ids;
  }

  // Requests the pages received, oldest first; only those of `page` when given.
  std::vector<ReceivedRequest> Received(const std::string& page = {}) {
    std::string text = Call("GET", "/test/received" + (page.empty() ? "" : "?page=" + page));
    pugi::xml_document reply;
    reply.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_eol);
    std::vector<ReceivedRequest> result;
    for (auto request : reply.child("Received").children("Request"))
      result.push_back({request.attribute("Page").as_string(),
                        request.attribute("Account").as_string(),
                        request.attribute("Body").as_string()});
    return result;
  }
  void ClearReceived() { Call("DELETE", "/test/received"); }

  // A file joined from the parts posted to QvlMainRec.asp (see the simulator's README).
  struct ReceivedFile {
    std::string token, account, name, doc_id, control_number, formatted;
    long size = 0, total = 0, parts = 0;
    bool complete = false;
  };
  std::vector<ReceivedFile> ReceivedFiles() {
    std::string text = Call("GET", "/test/files");
    pugi::xml_document reply;
    reply.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_eol);
    std::vector<ReceivedFile> files;
    for (auto file : reply.child("Files").children("File"))
      files.push_back({file.attribute("Token").as_string(), file.attribute("Account").as_string(),
                       file.attribute("Name").as_string(), file.attribute("DocID").as_string(),
                       file.attribute("ControlNumber").as_string(),
                       file.attribute("Formatted").as_string(), file.attribute("Size").as_int(),
                       file.attribute("Total").as_int(), file.attribute("Parts").as_int(),
                       file.attribute("Complete").as_int() == 1});
    return files;
  }
  // The bytes joined so far for a FileToken.
  std::string ReceivedFileContent(const std::string& token) {
    return Call("GET", "/test/file?token=" + token);
  }

  // A catalog joined from the blocks posted to QvlCatalogs.asp.
  struct ReceivedCatalog {
    std::string token, account, file_name, doc_id;
    long long size = 0;
    long block_total = 0, blocks = 0;
    bool complete = false;
  };
  std::vector<ReceivedCatalog> ReceivedCatalogs() {
    std::string text = Call("GET", "/test/catalogs");
    pugi::xml_document reply;
    reply.load_buffer(text.data(), text.size());
    std::vector<ReceivedCatalog> catalogs;
    for (auto catalog : reply.child("Catalogs").children("Catalog"))
      catalogs.push_back(
          {catalog.attribute("Token").as_string(), catalog.attribute("Account").as_string(),
           catalog.attribute("FileName").as_string(), catalog.attribute("DocID").as_string(),
           catalog.attribute("Size").as_llong(), catalog.attribute("BlockTotal").as_int(),
           catalog.attribute("Blocks").as_int(), catalog.attribute("Complete").as_int() == 1});
    return catalogs;
  }
  // The bytes joined so far for a catalog's token.
  std::string ReceivedCatalogContent(const std::string& token) {
    return Call("GET", "/test/catalog?token=" + token);
  }

  // Fault switches, as attributes: Page, Count, DelayMs, Drop, Refuse, Status, NotXml,
  // EC, ED (see apps/clearinghouse-sim/README.md).
  void SetFaults(const std::map<std::string, std::string>& switches) {
    pugi::xml_document document;
    auto node = document.append_child("Faults");
    for (const auto& [name, value] : switches) node.append_attribute(name.c_str()) = value.c_str();
    Call("POST", "/test/faults", Xml(document));
  }
  void ClearFaults() { Call("DELETE", "/test/faults"); }

 private:
  static std::string ProgramPath() {
    if (const char* path = getenv("HALCYRA_CLEARINGHOUSE_SIM"); path && *path) return path;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "clearinghouse-sim")
        .string();
  }

  static std::string Xml(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }

  void WaitUntilReady() {
    const std::string ready = state_path_ + "/sim.ready";
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        throw std::runtime_error("clearinghouse-sim exited before it was ready");
      }
      std::ifstream in(ready);
      std::string line;
      std::map<std::string, std::string> info;
      while (std::getline(in, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos) info[line.substr(0, equals)] = line.substr(equals + 1);
      }
      // A sim.ready of an earlier, killed server names another process.
      if (info.count("pid") && info.count("port") && info.count("cert") &&
          info["pid"] == std::to_string(pid_)) {
        port_ = std::stoi(info["port"]);
        cert_ = info["cert"];
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("clearinghouse-sim did not become ready");
  }

  std::string Call(const std::string& method, const std::string& path,
                   const std::string& body = {}) {
    httplib::Client client((plain_http_ ? "http://127.0.0.1:" : "https://127.0.0.1:") +
                           std::to_string(port_));
    if (!plain_http_) {
      client.set_ca_cert_path(cert_.c_str());
      client.enable_server_certificate_verification(true);
    }
    httplib::Result result = method == "GET"    ? client.Get(path.c_str())
                             : method == "POST" ? client.Post(path.c_str(), body, "text/xml")
                                                : client.Delete(path.c_str());
    if (!result || result->status != 200)
      throw std::runtime_error("clearinghouse-sim hook failed: " + method + " " + path);
    return result->body;
  }

  TempFolder state_;
  bool plain_http_ = false;
  std::string state_path_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string cert_;
};
