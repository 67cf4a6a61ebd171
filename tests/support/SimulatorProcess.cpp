#include "SimulatorProcess.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::string ProgramPath() {
  if (const char* path = getenv("HALCYRA_CLEARINGHOUSE_SIM"); path && *path) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "clearinghouse-sim")
      .string();
}

std::string Xml(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// A hook's reply, parsed as it came (line ends kept).
pugi::xml_document Parsed(const std::string& text) {
  pugi::xml_document reply;
  reply.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_eol);
  return reply;
}

// The key=value lines of the server's ready file.
std::map<std::string, std::string> ReadyInfo(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::map<std::string, std::string> info;
  while (std::getline(in, line)) {
    auto equals = line.find('=');
    if (equals != std::string::npos) info[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return info;
}

// In the child: the server's own output goes to sim.log in its state folder.
[[noreturn]] void ExecServer(std::vector<std::string>& args, const std::string& state_path,
                             int input) {
  dup2(input, 0);
  close(input);
  std::filesystem::create_directories(state_path);
  int log = open((state_path + "/sim.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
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

}  // namespace

SimulatorProcess::SimulatorProcess(const Accounts& accounts, SimulatorOptions options,
                                   const SimulatorLaunch& launch)
    : plain_http_(options.plain_http),
      state_path_(launch.state_folder.empty() ? state_.path() : launch.state_folder) {
  std::vector<std::string> args = {ProgramPath(), "--port",    "0",
                                   "--state",     state_path_, "--test-hooks"};
  if (options.plain_http) args.push_back("--http");
  if (options.auto_ack) args.push_back("--auto-ack");
  if (options.claim_results) args.push_back("--claim-results");
  args.insert(args.end(), launch.extra_args.begin(), launch.extra_args.end());
  Start(std::move(args), launch.standard_input);
  WaitUntilReady();
  for (const auto& [name, password] : accounts) AddAccount(name, password);
}

SimulatorProcess::~SimulatorProcess() {
  Stop();
}

void SimulatorProcess::Start(std::vector<std::string> args, const std::string& standard_input) {
  int input[2];
  if (pipe(input) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(input[1]);
    ExecServer(args, state_path_, input[0]);
  }
  close(input[0]);
  if (!standard_input.empty() && write(input[1], standard_input.data(), standard_input.size()) < 0)
    throw std::runtime_error("cannot write to the simulator");
  close(input[1]);
}

void SimulatorProcess::Stop() {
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

void SimulatorProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

void SimulatorProcess::AddAccount(const std::string& name, const std::string& password) {
  pugi::xml_document document;
  auto node = document.append_child("Account");
  node.append_attribute("Name") = name.c_str();
  node.append_attribute("Password") = password.c_str();
  Call("POST", "/test/accounts", Xml(document));
}

std::string SimulatorProcess::PutMessage(const std::string& account,
                                         const std::string& envelope_xml) {
  pugi::xml_document reply;
  reply.load_string(Call("POST", "/test/messages?account=" + account, envelope_xml).c_str());
  return reply.child("Put").attribute("MsgID").as_string();
}

std::pair<std::string, std::string> SimulatorProcess::QueueAcknowledgement(
    const std::string& account, const std::string& description) {
  pugi::xml_document reply;
  reply.load_string(Call("POST", "/test/acknowledgements?account=" + account, description).c_str());
  return {reply.child("Put").attribute("MsgID").as_string(),
          reply.child("Put").attribute("ControlNumber").as_string()};
}

std::vector<std::string> SimulatorProcess::WaitingMessages(const std::string& account) {
  pugi::xml_document reply;
  reply.load_string(Call("GET", "/test/messages?account=" + account).c_str());
  std::vector<std::string> ids;
  for (auto msg : reply.child("Messages").children("Msg"))
    ids.push_back(msg.attribute("MsgID").as_string());
  return ids;
}

std::vector<SimulatorProcess::ReceivedRequest> SimulatorProcess::Received(const std::string& page) {
  const pugi::xml_document reply =
      Parsed(Call("GET", "/test/received" + (page.empty() ? "" : "?page=" + page)));
  std::vector<ReceivedRequest> result;
  for (auto request : reply.child("Received").children("Request"))
    result.push_back({request.attribute("Page").as_string(),
                      request.attribute("Account").as_string(),
                      request.attribute("Body").as_string()});
  return result;
}

void SimulatorProcess::ClearReceived() {
  Call("DELETE", "/test/received");
}

std::vector<SimulatorProcess::ReceivedFile> SimulatorProcess::ReceivedFiles() {
  const pugi::xml_document reply = Parsed(Call("GET", "/test/files"));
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

std::string SimulatorProcess::ReceivedFileContent(const std::string& token) {
  return Call("GET", "/test/file?token=" + token);
}

std::vector<SimulatorProcess::ReceivedCatalog> SimulatorProcess::ReceivedCatalogs() {
  const std::string text = Call("GET", "/test/catalogs");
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

std::string SimulatorProcess::ReceivedCatalogContent(const std::string& token) {
  return Call("GET", "/test/catalog?token=" + token);
}

void SimulatorProcess::SetFaults(const std::map<std::string, std::string>& switches) {
  pugi::xml_document document;
  auto node = document.append_child("Faults");
  for (const auto& [name, value] : switches) node.append_attribute(name.c_str()) = value.c_str();
  Call("POST", "/test/faults", Xml(document));
}

void SimulatorProcess::ClearFaults() {
  Call("DELETE", "/test/faults");
}

void SimulatorProcess::WaitUntilReady() {
  const std::string ready = state_path_ + "/sim.ready";
  for (int i = 0; i < 2000; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      throw std::runtime_error("clearinghouse-sim exited before it was ready");
    }
    std::map<std::string, std::string> info = ReadyInfo(ready);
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

std::string SimulatorProcess::Call(const std::string& method, const std::string& path,
                                   const std::string& body) {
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
