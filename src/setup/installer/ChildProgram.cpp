/*
 * Runs a program with its arguments, captures its standard output through a pipe and reports how
 * it exited; SpawnActions holds the child's descriptor setup and frees it on every return path.
 */
#include "setup/installer/ChildProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;  // NOLINT(readability-identifier-naming): the C library's

namespace halcyra::setup::installer {
namespace {

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

ChildResult RunChildProgram(const std::vector<std::string>& arguments) {
  ChildResult result;
  if (arguments.empty()) return result;
  int pipe_ends[2];
  // Both pipe ends close on exec, so the child keeps only the copy that dup2 puts on its standard
  // output.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], actions.Get(), nullptr, argv.data(), environ);
  // The parent's write end must be closed here, or the read below would never see end of file once
  // the child exits.
  close(pipe_ends[1]);
  if (started != 0) {
    close(pipe_ends[0]);
    return result;
  }
  // The pipe is drained before waiting, so a child that prints more than the pipe holds is not
  // left blocked while the parent waits for it.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace halcyra::setup::installer
