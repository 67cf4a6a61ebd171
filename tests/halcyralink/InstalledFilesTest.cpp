// What `cmake --install` lays out for a server: the systemd units of the scheduled
// runs, the manual page and the bash completion; the service's own command line run
// once against the simulated clearinghouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "CommandLineInstallation.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace {

struct ShellRun {
  int status;
  std::string output;
};

// A shell command with both output streams together.
ShellRun Shell(const std::string& command) {
  TempFolder folder;
  const int status =
      std::system(("(" + command + ") >" + Quoted(folder.File("out")) + " 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, ReadWholeFile(folder.File("out"))};
}

class InstalledFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempFolder();
    const ShellRun run = Shell(std::string(CMAKE_PROGRAM) + " --install " +
                               Quoted(HALCYRA_BUILD_DIR) + " --prefix " + Quoted(prefix_->path()));
    ASSERT_EQ(run.status, 0) << run.output;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  static std::string Installed(const std::string& path) { return prefix_->File(path); }

  // What the completion offers for the words typed so far (the last one being completed).
  static std::string Completed(const std::string& words) {
    const ShellRun run = Shell(
        "bash -c " + Quoted("source " + Installed("share/bash-completion/completions/halcyralink") +
                            "; COMP_WORDS=(" + words +
                            "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                            "_halcyralink; echo \"${COMPREPLY[*]}\""));
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }

  static TempFolder* prefix_;
};

TempFolder* InstalledFiles::prefix_ = nullptr;

}  // namespace

TEST_F(InstalledFiles, TheUnitsPassSystemdsChecksAndTheServiceLineRunsAnExchange) {
  const std::string units = Installed("lib/systemd/system");
  ASSERT_TRUE(fs::exists(units + "/halcyralink@.service"));
  ASSERT_TRUE(fs::exists(units + "/halcyralink@.timer"));
  const ShellRun verify =
      Shell("cd " + Quoted(units) +
            " && systemd-analyze verify --man=no halcyralink@.timer "
            "halcyralink@var-lib-halcyralink.service halcyralink@var-lib-halcyralink.timer");
  EXPECT_EQ(verify.status, 0) << verify.output;
  EXPECT_EQ(verify.output, "") << "no warnings";

  // The service's command line for one installation, as systemd would run it.
  const std::string unit = ReadWholeFile(units + "/halcyralink@.service");
  std::smatch exec;
  ASSERT_TRUE(std::regex_search(unit, exec, std::regex("\nExecStart=([^\n]+)\n"))) << unit;
  std::string command = exec[1].str();
  EXPECT_EQ(command.rfind(Installed("bin/halcyralink") + " ", 0), 0u) << command;

  CommandLineInstallation installation;
  ASSERT_NO_FATAL_FAILURE(installation.SetUpFully());
  ASSERT_EQ(installation.Run("generate --all-ready").status, 0);
  command = std::regex_replace(command, std::regex("%f"), installation.home.path());
  const ShellRun run = Shell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  EXPECT_EQ(run.output, "") << "a scheduled run that goes well says nothing";
  EXPECT_EQ(installation.Run("outbox --json").out, "[]\n");
  EXPECT_NE(installation.Run("status").out.find("rejected"), std::string::npos);
}

TEST_F(InstalledFiles, TheManualPageShowsEveryCommandWithoutWarnings) {
  const std::string page = Installed("share/man/man1/halcyralink.1");
  const ShellRun rendered = Shell("groff -man -Tutf8 -ww " + Quoted(page) + " >/dev/null");
  EXPECT_EQ(rendered.status, 0);
  EXPECT_EQ(rendered.output, "") << "no warnings";
  const std::string text = ReadWholeFile(page);
  for (const char* command : {"send-receive", "receive-files", "folders", "exchange", "status"})
    EXPECT_NE(text.find(std::string(".SS ") + command + "\n"), std::string::npos) << command;
  EXPECT_NE(text.find("Exit status: 0 done"), std::string::npos);
  EXPECT_NE(text.find("\\-\\-home"), std::string::npos) << "options keep their hyphens";
}

TEST_F(InstalledFiles, TheCompletionOffersCommandsOptionsAndFolders) {
  EXPECT_EQ(Completed("halcyralink fol"), "folders\n");
  EXPECT_EQ(Completed("halcyralink --quiet sen"), "send-files send-receive send-catalogs\n");
  EXPECT_EQ(Completed("halcyralink folders --in"), "--inbound\n");
  EXPECT_EQ(Completed("halcyralink exchange --if"), "--if-due\n");
  EXPECT_EQ(Completed("halcyralink --home " + Installed("") + "l"), Installed("lib") + "\n");
}
