#include "x12utils/EnsureInternetConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "connector/CSettings.h"
#include "platform/AutomationError.h"
#include "platform/ComponentRegistry.h"
#include "platform/ErrorNumbers.h"
#include "platform/OsServices.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"

extern char** environ;

namespace halcyra::x12utils {
namespace {

constexpr const char* kSource = "InternetConnect";

long CheckTimeout() {
  const std::string text = platform::GetEnvironment("HALCYRA_CONNECT_CHECK_MS");
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value > 0 ? value : 5000;
}

// "host", "host:port" or "[v6]:port".
void SplitServer(const std::string& server, bool ssl, std::string& host, int& port) {
  port = ssl ? 443 : 80;
  host = server;
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close != std::string::npos) {
      if (close + 1 < host.size() && host[close + 1] == ':')
        port = std::atoi(host.c_str() + close + 2);
      host = host.substr(1, close - 1);
    }
    return;
  }
  const auto colon = host.rfind(':');
  if (colon != std::string::npos && host.find(':') == colon) {
    port = std::atoi(host.c_str() + colon + 1);
    host.resize(colon);
  }
}

struct AddressList {
  addrinfo* list = nullptr;
  ~AddressList() {
    if (list) freeaddrinfo(list);
  }
};

struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

// Runs the command without a shell; true when it exits with 0.
bool RunDialUp(const std::string& command_line) {
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return false;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& command_line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, in_word = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

bool CanReach(const std::string& host, int port, long timeout_ms) {
  if (host.empty() || port <= 0 || port > 65535) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  AddressList addresses;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses.list) != 0)
    return false;
  for (addrinfo* address = addresses.list; address; address = address->ai_next) {
    Socket socket_fd{::socket(address->ai_family,
                              address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address->ai_protocol)};
    if (socket_fd.fd < 0) continue;
    if (connect(socket_fd.fd, address->ai_addr, address->ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) continue;
    pollfd waiting{socket_fd.fd, POLLOUT, 0};
    if (poll(&waiting, 1, static_cast<int>(timeout_ms)) != 1) continue;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket_fd.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
      return true;
  }
  return false;
}

bool EnsureInternetConnection(long hWnd) {  // NOLINT(readability-identifier-naming)
  (void)hWnd;
  auto settings = platform::CreateObjectAs<connector::CSettings>(connector::CSettings::kProgId);
  std::string host;
  int port = 0;
  SplitServer(settings->ServerName(), settings->SSL(), host, port);
  if (CanReach(host, port, CheckTimeout())) return true;
  if (settings->LAN())
    throw platform::AutomationError(platform::kNoLanConnection, kSource,
                                    std::string(platform::kNoLanConnection.text));
  std::string command;
  try {
    // Read afresh: the command may have been configured since the process started.
    command = settings::CTWSettFile().GetTWSetting(settings::key::kDialUpCommand);
  } catch (const platform::AutomationError&) {
    command.clear();  // no dial-up configured
  }
  if (!RunDialUp(command))
    throw platform::AutomationError(platform::kDialUpFailed, kSource,
                                    std::string(platform::kDialUpFailed.text));
  return true;
}

}  // namespace halcyra::x12utils
