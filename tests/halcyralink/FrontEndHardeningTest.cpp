// The front end as a holder of the password and a reader of outside files.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "RunProgram.h"
#include "TempFolder.h"
#include "platform/FileIo.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(FrontEndHardening, ConfigureWithoutSslWarnsOnceThatThePasswordTravelsInClear) {
  TempFolder home;
  ProgramRun run = RunInHome(
      home.path(), "configure --server 127.0.0.1:9 --user practice1 --no-ssl --password-stdin",
      "Pw$1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Count(run.output, "warning"), 1u) << run.output;
  EXPECT_NE(run.output.find("in clear"), std::string::npos) << run.output;

  run = RunInHome(home.path(), "configure --server 127.0.0.1:9 --user practice1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Count(run.output, "warning"), 0u) << run.output;
}

TEST(FrontEndHardening, AWindows1252ServerListKeepsItsNames) {
  TempFolder home;
  const std::string plain = home.File("servers.xml");
  // "Café – Main" in Windows-1252: E9 and 96 are no UTF-8.
  halcyra::platform::WriteFileBytes(
      plain,
      "<Servers><Server Address=\"a.example\" Name=\"Caf\xE9 \x96 Main\"/>"
      "<Server Address=\"b.example\" Name=\"Backup\"/></Servers>");
  ProgramRun run = RunInHome(
      home.path(), "write-servers --from '" + plain + "' --to '" + home.File("Servers.qvl") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  run = RunInHome(home.path(), "servers");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "a.example\tCaf\xC3\xA9 \xE2\x80\x93 Main\nb.example\tBackup\n");
}

TEST(FrontEndHardening, TheFrontEndIsNotDumpable) {
  // The files of a non-dumpable process's /proc entry belong to root. As root the test runs the
  // program as an ordinary user, whose dumpable process would own its entry.
  TempFolder home;
  std::filesystem::permissions(home.path(), std::filesystem::perms::all);
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(input[0], 0);
    close(input[1]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    execl(HALCYRALINK_PROGRAM, HALCYRALINK_PROGRAM, "--home", home.path().c_str(), "configure",
          "--user", "practice1", "--password-stdin", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  // The program waits for the password; by then it must have made itself non-dumpable.
  const std::string proc = "/proc/" + std::to_string(pid);
  bool made_private = false;
  for (int i = 0; i < 1000 && !made_private; ++i) {
    std::string command_line;
    try {
      command_line = halcyra::platform::ReadFileBytes(proc + "/cmdline");
    } catch (const std::exception&) {
      break;  // ended
    }
    struct stat info {};
    made_private = command_line.find("--password-stdin") != std::string::npos &&
                   ::stat((proc + "/status").c_str(), &info) == 0 && info.st_uid == 0;
    if (!made_private) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(made_private);
  (void)!write(input[1], "Pw$12345\n", 9);
  close(input[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
