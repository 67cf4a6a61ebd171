#include "msgbox/client/ServerConnection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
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

void StartProgram(const std::string& socket_path) {
  std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0)
    RaiseCannotCreate("the message window server " + program + " is missing");

  // Everything the child needs is prepared before fork: only async-signal-safe
  // calls may run between fork and exec.
  std::vector<std::string> arguments = {program, "--socket", socket_path};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The exec failure, if any, comes back through this pipe; a successful exec
  // closes it.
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
    if (chdir("/") != 0) _exit(127);
    // The caller's standard streams may be pipes that its own caller waits on.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    int keep = report[1];
    if (dup2(keep, 3) < 0) _exit(127);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    close_range(4, ~0U, 0);
    execv(argv[0], argv.data());
    int error = errno;
    if (write(3, &error, sizeof error) < 0) _exit(127);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do got = read(report[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error))
    RaiseCannotCreate("cannot start " + program + ": " + std::strerror(error));
}

int ConnectOrStart(const std::string& socket_path) {
  int fd = protocol::TryConnect(socket_path);
  if (fd >= 0) return fd;
  StartProgram(socket_path);
  // Starting a Qt program can take a while on a loaded machine, whatever the calls allow.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(std::max(CallTimeoutMs(), kStartTimeoutMs));
  while (std::chrono::steady_clock::now() < deadline) {
    // Polling for the server's socket, not a fixed wait: it answers as soon as it listens.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fd = protocol::TryConnect(socket_path);
    if (fd >= 0) return fd;
  }
  RaiseCannotCreate("the message window server did not answer at " + socket_path);
}

}  // namespace halcyra::msgbox::client
