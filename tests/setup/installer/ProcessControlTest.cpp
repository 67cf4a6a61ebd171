/*
 * Tests the process functions the installer uses to stop an installation's running programs.
 * MatchesInstallationProgram decides from an executable path, an installation folder and a
 * semicolon-separated list of program names. ListProcesses reports running processes with their
 * executables. StopProcesses, given a root, ends the programs that belong to it and returns how
 * many it stopped, and KillProcess forces one process to end. RunningCopy children, copies of
 * sleep under chosen paths, stand in for the programs, so a test can check whether each ended and
 * by which signal.
 */
#include "setup/process/ProcessControl.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "RunningCopy.h"
#include "TempFolder.h"

namespace {

using halcyra::setup::process::KillProcess;
using halcyra::setup::process::ListProcesses;
using halcyra::setup::process::MatchesInstallationProgram;
using halcyra::setup::process::StopProcesses;

// Names compare ignoring case and must equal the whole file name, apart from a " (deleted)"
// suffix. The executable must lie inside folder, with or without a trailing slash, and a folder of
// "/" matches nothing.
TEST(ProcessControlTest, MatchesOnlyTheInstallationsProgramsByWholeFileName) {
  struct Case {
    const char* executable;
    const char* folder;
    bool matched;
  };
  const Case kCases[] = {
      {"/opt/hl/bin/TWMsgBox", "/opt/hl", true},
      {"/opt/hl/bin/twmsgbox", "/opt/hl/", true},  // any case
      {"/opt/hl/bin/HALCYRALINK", "/opt/hl", true},
      {"/opt/hl/bin/TWMsgBox (deleted)", "/opt/hl", true},  // replaced while it ran
      {"/opt/hl/bin/OldTWMsgBox", "/opt/hl", false},        // only ends with the name
      {"/opt/hl/bin/TWMsgBox.bak", "/opt/hl", false},
      {"/opt/hl/bin/setup", "/opt/hl", false},
      {"/opt/other/bin/TWMsgBox", "/opt/hl", false},  // another installation
      {"/opt/hl2/bin/TWMsgBox", "/opt/hl", false},    // a folder that only starts alike
      {"/usr/bin/halcyralink", "/", false},           // never the whole system
  };
  for (const Case& c : kCases)
    EXPECT_EQ(MatchesInstallationProgram(c.executable, c.folder, "TWMsgBox;halcyralink;"),
              c.matched)
        << c.executable << " in " << c.folder;
  // A list holding only empty names matches no program.
  EXPECT_FALSE(MatchesInstallationProgram("/opt/hl/bin/TWMsgBox", "/opt/hl", ";;"));
}

// Both the test's own process and a RunningCopy child must appear, each with the path /proc
// reports as its executable.
TEST(ProcessControlTest, ListsRunningProcessesWithTheirExecutables) {
  TempFolder folder;
  RunningCopy program(folder.File("bin/halcyralink"));
  const auto processes = ListProcesses();
  const std::string own = std::to_string(getpid());
  auto find = [&](const std::string& id) {
    return std::find_if(processes.begin(), processes.end(),
                        [&](const auto& entry) { return entry.id == id; });
  };
  ASSERT_NE(find(own), processes.end());
  EXPECT_EQ(find(own)->executable, std::filesystem::read_symlink("/proc/self/exe").string());
  auto child = find(std::to_string(program.pid()));
  ASSERT_NE(child, processes.end());
  EXPECT_EQ(child->executable, program.path());
  EXPECT_EQ(halcyra::setup::process::PlatformID(), 2);
}

// Three programs belong to root: two in bin, and an upper-case TWMSGBOX in another subfolder,
// which shows any folder under root counts. The ones left running are in another folder or one
// that only shares the prefix, carry a longer name, or are the setup program.
TEST(ProcessControlTest, StopsTheInstallationsProgramsAndLeavesOthersRunning) {
  TempFolder folder;
  const std::string root = folder.File("installation");
  std::vector<std::unique_ptr<RunningCopy>> stopped;
  stopped.push_back(std::make_unique<RunningCopy>(root + "/bin/TWMsgBox"));
  stopped.push_back(std::make_unique<RunningCopy>(root + "/bin/halcyralink"));
  stopped.push_back(std::make_unique<RunningCopy>(root + "/other/TWMSGBOX"));
  std::vector<std::unique_ptr<RunningCopy>> left;
  left.push_back(std::make_unique<RunningCopy>(folder.File("elsewhere/bin/TWMsgBox")));
  left.push_back(std::make_unique<RunningCopy>(folder.File("installation2/bin/halcyralink")));
  left.push_back(std::make_unique<RunningCopy>(root + "/bin/MyTWMsgBox"));
  left.push_back(std::make_unique<RunningCopy>(root + "/bin/setup"));

  // The result counts the stopped processes, and each of them must have ended by SIGTERM.
  EXPECT_EQ(StopProcesses(root), 3);
  for (auto& program : stopped) {
    int signal_number = 0;
    EXPECT_TRUE(program->Ended(&signal_number)) << program->path();
    EXPECT_EQ(signal_number, SIGTERM) << program->path();
  }
  for (auto& program : left) EXPECT_FALSE(program->Ended()) << program->path();

  // A second call finds nothing to stop, because the stopped programs have ended and the others
  // still do not match.
  EXPECT_EQ(StopProcesses(root), 0);  // nothing left to stop
  for (auto& program : left) EXPECT_FALSE(program->Ended()) << program->path();
}

// Renaming a new file over the running program makes /proc show its executable with a " (deleted)"
// suffix, which StopProcesses must still match.
TEST(ProcessControlTest, StopsAProgramWhoseFileWasReplacedWhileItRan) {
  TempFolder folder;
  RunningCopy program(folder.File("bin/TWMsgBox"));
  std::filesystem::copy_file("/bin/sleep", folder.File("bin/.new"));
  std::filesystem::rename(folder.File("bin/.new"), folder.File("bin/TWMsgBox"));
  ASSERT_TRUE(program.Executable().ends_with(" (deleted)"));
  EXPECT_EQ(StopProcesses(folder.path()), 1);
  EXPECT_TRUE(program.Ended());
}

// The child ignores SIGTERM before it writes its byte. Reading that byte first ensures KillProcess
// meets a process that will not end on SIGTERM, so an end by SIGKILL shows KillProcess went on to
// force it.
TEST(ProcessControlTest, KillsAProcessThatIgnoresTheRequestToEnd) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGTERM, SIG_IGN);
    close(ready[0]);
    if (write(ready[1], "R", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  EXPECT_TRUE(KillProcess(child));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// For kill, 0 and -1 address a process group or every process, and KillProcess returns false for
// both. A reaped child's identifier has no process behind it, which also gives false.
TEST(ProcessControlTest, KillProcessRefusesNoProcess) {
  EXPECT_FALSE(KillProcess(0));
  EXPECT_FALSE(KillProcess(-1));
  // An identifier with no process behind it: a child that was reaped.
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(KillProcess(child));
}

}  // namespace
