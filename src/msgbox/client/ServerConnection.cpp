#include "msgbox/client/ServerConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "msgbox/MsgBoxInterface.h"
#include "msgbox/protocol/MsgBoxProtocol.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"
#include "platform/ProgramFolder.h"

namespace halcyra::msgbox::client {
namespace {

constexpr int kStartTimeoutMs = 20000;

[[noreturn]] void RaiseCannotCreate(const std::string& why) {
  platform::RaisePlatformError(platform::kCannotCreateObject, "CreateObject",
                               std::string(_CMsgBox::kProgId) + " (" + why + ")");
}

}  // namespace

std::string ProgramPath() {
  std::string overridden = platform::GetEnvironment("HALCYRA_MSGBOX_SERVER");
  if (!overridden.empty()) return std::filesystem::absolute(overridden).string();
  std::filesystem::path libraries = platform::PlatformLibraryFolder();
  auto beside = (libraries.parent_path() / "bin" / "TWMsgBox").lexically_normal();
  if (std::filesystem::exists(beside)) return beside.string();
  return (libraries / "TWMsgBox").string();
}

int CallTimeoutMs() {
  std::string text = platform::GetEnvironment("HALCYRA_MSGBOX_TIMEOUT_MS");
  if (!text.empty()) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == '\0' && value > 0 && value < 3600000)
      return static_cast<int>(value);
  }
  return 15000;
}

int StartProgram(const std::string& socket_path, bool offscreen) {
  std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0)
    RaiseCannotCreate("the message window server " + program + " is missing");

  // Everything the child needs is prepared before fork: only async-signal-safe
  // calls may run between fork and exec.
  std::vector<std::string> arguments = {program, "--socket", socket_path, "--ready-fd", "3"};
  if (offscreen) arguments.emplace_back("--offscreen");
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The exec failure ("E" and errno) or the server's "R" comes back through this
  // pipe; a server that dies before it listens just closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) RaiseCannotCreate(std::strerror(errno));

  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    RaiseCannotCreate(std::strerror(error));
  }
  if (child == 0) {
    // Double fork: the server is nobody's child here, so it never lingers as a zombie
    // of the caller and lives on when the caller ends.
    setsid();
    pid_t server = fork();
    if (server != 0) _exit(server < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A server that cannot open its display aborts; that leaves no core file behind.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir("/") != 0) _exit(127);
    // The caller's standard streams may be pipes that its own caller waits on.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    // Descriptor 3 stays open across exec: the server reports on it.
    int keep = report[1];
    if (keep == 3) {
      if (fcntl(3, F_SETFD, 0) < 0) _exit(127);
    } else if (dup2(keep, 3) < 0) {
      _exit(127);
    }
    close_range(4, ~0U, 0);
    execv(argv[0], argv.data());
    char failure[1 + sizeof(int)] = {'E'};
    int error = errno;
    std::memcpy(failure + 1, &error, sizeof error);
    if (write(3, failure, sizeof failure) < 0) _exit(127);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return report[0];
}

int ConnectOrStart(const std::string& socket_path, bool offscreen) {
  int fd = protocol::TryConnect(socket_path);
  if (fd >= 0) return fd;
  const std::string program = ProgramPath();
  int report = StartProgram(socket_path, offscreen);
  // Starting a Qt program can take a while on a loaded machine, whatever the calls allow.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(std::max(CallTimeoutMs(), kStartTimeoutMs));
  std::string received;
  bool ended = false;
  while (!ended && received.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waiting{report, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[16];
    ssize_t got = read(report, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0)
      ended = true;
    else
      received.assign(buffer, static_cast<std::size_t>(got));
  }
  if (!received.empty() && received[0] == 'E') {
    // The rest of the errno may still be on its way.
    while (received.size() < 1 + sizeof(int)) {
      char buffer[8];
      ssize_t got = read(report, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    close(report);
    int error = 0;
    if (received.size() >= 1 + sizeof error) std::memcpy(&error, received.data() + 1, sizeof error);
    RaiseCannotCreate("cannot start " + program + ": " + std::strerror(error));
  }
  close(report);
  // "R", or a server that gave way to another one already serving the socket.
  fd = protocol::TryConnect(socket_path);
  if (fd >= 0) return fd;
  if (ended) {
    std::string display = platform::GetEnvironment("WAYLAND_DISPLAY");
    if (display.empty()) display = platform::GetEnvironment("DISPLAY");
    RaiseCannotCreate("the message window server " + program + " ended before it answered" +
                      (offscreen || display.empty()
                           ? std::string()
                           : " (the display " + display + " cannot be opened)"));
  }
  RaiseCannotCreate("the message window server did not answer at " + socket_path);
}

}  // namespace halcyra::msgbox::client
