#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "FileText.h"

// What the front end printed and its exit status (128 + the signal when one ended it).
struct ProgramRun {
  int status;
  std::string output;  // standard output, then standard error
  std::string out;
  std::string err;
};

// Changes that make a run see no display (nor a Qt platform named outright), plus the
// given ones.
inline EnvChanges Headless(EnvChanges more = {}) {
  EnvChanges env = {{"DISPLAY", std::nullopt},
                    {"WAYLAND_DISPLAY", std::nullopt},
                    {"QT_QPA_PLATFORM", std::nullopt}};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// halcyralink running in the background with the arguments (already quoted for the
// shell), `input` on standard input and its two output streams in files; as another
// user (its id doubles as the group's) when `as_user` says so.
class StartedProgram {
 public:
  StartedProgram(const std::string& arguments, const std::string& input = {},
                 const EnvChanges& env = {}, std::optional<uid_t> as_user = std::nullopt) {
    char pattern[] = "/tmp/halcyralink-run-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    { std::ofstream(folder_ + "/in", std::ios::binary) << input; }
    const std::string command = std::string(HALCYRALINK_PROGRAM) + " " + arguments;
    pid_ = fork();
    if (pid_ == 0) {
      ApplyEnvChanges(env);
      // Its own process group, as a shell gives a command it runs.
      setpgid(0, 0);
      int in = open((folder_ + "/in").c_str(), O_RDONLY);
      int out = open((folder_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open((folder_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0) _exit(127);
      if (as_user && (setgroups(0, nullptr) != 0 || setgid(*as_user) != 0 || setuid(*as_user) != 0))
        _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~StartedProgram() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t pid() const { return pid_; }
  std::string Err() const { return ReadWholeFile(folder_ + "/err"); }

  // Polls standard error until it holds the text; false if the program ended first.
  bool WaitForErr(const std::string& text) {
    for (;;) {
      if (Err().find(text) != std::string::npos) return true;
      int status = 0;
      if (!waited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        status_ = ExitStatus(status);
        return Err().find(text) != std::string::npos;
      }
      if (waited_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  ProgramRun Wait() {
    if (!waited_) {
      waited_ = true;
      status_ = WaitFor(pid_);
    }
    ProgramRun run{status_, {}, ReadWholeFile(folder_ + "/out"), ReadWholeFile(folder_ + "/err")};
    run.output = run.out + run.err;
    return run;
  }

 private:
  std::string folder_;
  pid_t pid_ = -1;
  bool waited_ = false;
  int status_ = -1;
};

// Runs halcyralink to its end.
inline ProgramRun RunProgram(const std::string& arguments, const std::string& input = {},
                             const EnvChanges& env = {},
                             std::optional<uid_t> as_user = std::nullopt) {
  return StartedProgram(arguments, input, env, as_user).Wait();
}

// Runs halcyralink to its end in the installation folder `home` (--home).
inline ProgramRun RunInHome(const std::string& home, const std::string& arguments,
                            const std::string& input = {}, const EnvChanges& env = {}) {
  return RunProgram("--home " + Quoted(home) + " " + arguments, input, env);
}
