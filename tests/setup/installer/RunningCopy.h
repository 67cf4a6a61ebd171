#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A copy of a small program (sleep) under a chosen path, running until it is stopped
// or the object ends: a stand-in for an installation's running program.
class RunningCopy {
 public:
  explicit RunningCopy(const std::string& path) : path_(path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file("/bin/sleep", path,
                               std::filesystem::copy_options::overwrite_existing);
    pid_ = fork();
    if (pid_ == 0) {
      execl(path.c_str(), path.c_str(), "600", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Until exec has happened /proc shows the test program under this identifier.
    for (int i = 0; i < 2000 && Executable() != path; ++i) usleep(1000);
  }
  ~RunningCopy() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& path() const { return path_; }

  std::string Executable() const {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error).string();
  }

  // True once the process has ended (it is reaped then); the signal that ended it.
  bool Ended(int* signal_number = nullptr) {
    if (reaped_) {
      if (signal_number) *signal_number = signal_;
      return true;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    reaped_ = true;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (signal_number) *signal_number = signal_;
    return true;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int signal_ = 0;
};
