#pragma once

// Small pieces for tests that start processes: the environment a child gets, a child
// that runs a piece of the test, and its exit status as a shell reports it.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Environment changes for one run: a value, or nullopt to unset the variable.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// In a forked child, before exec.
inline void ApplyEnvChanges(const EnvChanges& env) {
  for (const auto& [name, value] : env) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

// The exit status, or 128 + the signal that ended the process (as a shell says it).
inline int ExitStatus(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// A text as one shell word, in single quotes (for texts without a quote of their own).
inline std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// Runs body in a forked child, which ends with _exit: body's value, or 1 when body
// throws. Returns the child's process id; the caller waits for it (WaitFor).
inline pid_t ForkRunning(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  int code = 1;
  try {
    code = body();
  } catch (...) {
  }
  _exit(code);
}

// Waits for a child to end; its ExitStatus.
inline int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return ExitStatus(status);
}
