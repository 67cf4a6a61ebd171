#include "setup/process/ProcessControl.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/Text.h"
#include "platform/Wait.h"

namespace halcyra::setup::process {
namespace {

namespace fs = std::filesystem;

// How long a process gets to end on its own before it is killed.
constexpr long kGraceSteps = 20;
constexpr long kGraceStepMs = 100;
// How long a program gets to act on the request before the grace period is counted.
constexpr int kPromptEndMs = 200;
// How long the kernel gets to finish off a killed process: it does not run again.
constexpr int kKilledWaitMs = 2000;

constexpr std::string_view kDeletedSuffix = " (deleted)";

// A file descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// True once the process has exited (a zombie counts: it runs no more).
bool HasEnded(int pidfd) {
  pollfd entry{pidfd, POLLIN, 0};
  return poll(&entry, 1, 0) > 0;
}

bool WaitEnded(int pidfd, int timeout_ms) {
  pollfd entry{pidfd, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&entry, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

bool Signal(int pidfd, int signal_number) {
  return syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0) == 0;
}

int OpenProcess(long id) {
  return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
}

// SIGTERM, a grace period, then SIGKILL.
bool EndProcess(int pidfd) {
  if (HasEnded(pidfd)) return true;
  if (!Signal(pidfd, SIGTERM)) return false;
  // A program that honours the request ends at once: wait for that event first, so
  // that even a grace period scaled to nothing lets it end on its own.
  if (WaitEnded(pidfd, kPromptEndMs)) return true;
  for (long step = 0; step < kGraceSteps; ++step) {
    if (HasEnded(pidfd)) return true;
    platform::Wait(kGraceStepMs);
  }
  if (HasEnded(pidfd)) return true;
  if (!Signal(pidfd, SIGKILL)) return HasEnded(pidfd);
  return WaitEnded(pidfd, kKilledWaitMs);
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    std::error_code link_error;
    std::string executable = fs::read_symlink(entry.path() / "exe", link_error).string();
    // Kernel threads have no executable; others' processes may not be readable.
    if (link_error || executable.empty()) continue;
    processes.push_back({name, executable});
  }
  return processes;
}

bool KillProcess(long ProcessID) {
  if (ProcessID <= 0) return false;
  Descriptor pidfd(OpenProcess(ProcessID));
  return pidfd.Get() >= 0 && EndProcess(pidfd.Get());
}

bool MatchesInstallationProgram(const std::string& executable, const std::string& folder,
                                const std::string& names) {
  std::string path = executable;
  if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix))
    path.resize(path.size() - kDeletedSuffix.size());
  std::string inside = folder;
  while (inside.size() > 1 && inside.back() == '/') inside.pop_back();
  inside += '/';
  if (inside == "//" || !path.starts_with(inside)) return false;

  const std::string file_name = platform::AsciiLowerCase(path.substr(path.rfind('/') + 1));
  std::string::size_type start = 0;
  while (start < names.size()) {
    auto end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    const std::string name = platform::AsciiLowerCase(names.substr(start, end - start));
    if (!name.empty() && name == file_name) return true;
    start = end + 1;
  }
  return false;
}

int StopProcesses(const std::string& installation_folder, const std::string& names) {
  std::error_code error;
  // /proc gives resolved paths: compare with the folder's resolved form.
  fs::path folder = fs::weakly_canonical(installation_folder, error);
  if (error || folder.empty()) return 0;
  const std::string own_id = std::to_string(getpid());
  int stopped = 0;
  for (const ProcessEntry& process : ListProcesses()) {
    if (process.id == own_id) continue;
    // Hold the process first, then look at it again: an identifier recycled since the
    // listing is never signalled.
    Descriptor pidfd(OpenProcess(std::stol(process.id)));
    if (pidfd.Get() < 0) continue;
    std::error_code link_error;
    const std::string executable =
        fs::read_symlink("/proc/" + process.id + "/exe", link_error).string();
    if (link_error || !MatchesInstallationProgram(executable, folder.string(), names)) continue;
    if (EndProcess(pidfd.Get())) ++stopped;
  }
  return stopped;
}

long PlatformID() {
  return 2;
}

}  // namespace halcyra::setup::process
