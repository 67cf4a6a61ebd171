#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ChildProcess.h"
#include "FileText.h"

// Installations made by `cmake --install` of this build, and runs of the installer.

// Installs the build into prefix (stripped: smaller and quicker to copy).
inline void InstallBuildInto(const std::string& prefix) {
  const std::string command = "cmake --install '" + std::string(HALCYRA_BUILD_DIR) +
                              "' --prefix '" + prefix + "' --strip > '" + prefix +
                              ".install.log' 2>&1";
  std::filesystem::create_directories(prefix);
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("cmake --install failed: " + ReadWholeFile(prefix + ".install.log"));
}

struct SetupRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs setup --unattended --root ROOT from a service pack and waits for it; as_user
// (a uid other than 0) runs it as that user.
inline SetupRun RunSetup(const std::string& pack, const std::string& root,
                         const EnvChanges& env = {}, uid_t as_user = 0) {
  char pattern[] = "/tmp/halcyra-setup-run-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  const std::string folder = pattern;
  const std::string program = pack + "/bin/setup";
  pid_t pid = fork();
  if (pid == 0) {
    ApplyEnvChanges(env);
    int out = open((folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open((folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    if (as_user != 0 && (setgid(as_user) != 0 || setuid(as_user) != 0)) _exit(126);
    execl(program.c_str(), program.c_str(), "--unattended", "--root", root.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  SetupRun run;
  run.status = WaitFor(pid);
  run.out = ReadWholeFile(folder + "/out");
  run.err = ReadWholeFile(folder + "/err");
  std::filesystem::remove_all(folder);
  return run;
}
