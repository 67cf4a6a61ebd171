// What a failing command tells the person who runs it: one line on standard error
// with what failed, the first cause in words and what to do; no error numbers or
// sources; and nothing created in a folder that is not an installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

#include "CommandLineInstallation.h"
#include "LoopbackPort.h"

namespace fs = std::filesystem;

namespace {

enum class Situation {
  kNoFolder,        // --home names a folder that does not exist
  kEmptyFolder,     // a folder that is not an installation
  kNoFolderList,    // an installation without Folders.qvl
  kWrongPassword,   // the clearinghouse refuses the account
  kServerDown,      // nothing listens where the account points
  kReadyInstalled,  // everything in place
};

struct Case {
  std::string command;
  Situation situation;
  std::vector<std::string> parts;  // each in the one line
};

// Every file under a folder (none when it does not exist).
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  if (!fs::exists(folder, error)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files.push_back(entry.path().string());
  return files;
}

class FailureLines : public ::testing::Test {
 protected:
  // One installation per situation, made once it is needed.
  CommandLineInstallation& Installed(Situation situation) {
    auto& slot = installations_[situation];
    if (slot) return *slot;
    slot = std::make_unique<CommandLineInstallation>();
    if (situation == Situation::kEmptyFolder || situation == Situation::kNoFolder) return *slot;
    EXPECT_NO_FATAL_FAILURE(slot->CreateDatabase());
    EXPECT_NO_FATAL_FAILURE(slot->Configure(slot->sim.Host(), kPassword));
    if (situation == Situation::kNoFolderList) return *slot;
    EXPECT_NO_FATAL_FAILURE(slot->SetFolders());
    // Something to post, and a file to send, so each command reaches the server first
    // with the account.
    EXPECT_EQ(slot->Run("generate --all-ready").status, 0);
    std::ofstream(slot->outbound + "/claims.x12") << SampleInterchange();
    if (situation == Situation::kWrongPassword) {
      EXPECT_NO_FATAL_FAILURE(slot->Configure(slot->sim.Host(), "Wrong#Password1"));
    }
    if (situation == Situation::kServerDown) {
      server_down_ = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
      EXPECT_NO_FATAL_FAILURE(slot->Configure(server_down_, kPassword));
    }
    return *slot;
  }

  std::string HomeOf(Situation situation) {
    CommandLineInstallation& installation = Installed(situation);
    return situation == Situation::kNoFolder ? installation.home.File("gone")
                                             : installation.home.path();
  }

  void Check(const Case& c) {
    const std::string home = HomeOf(c.situation);
    SCOPED_TRACE(c.command + " in " + home);
    const bool not_installed =
        c.situation == Situation::kNoFolder || c.situation == Situation::kEmptyFolder;
    const auto before = Files(home);
    const EnvChanges ca = {{"HALCYRA_BROKER_CAFILE", Installed(c.situation).sim.CertFile()}};
    ProgramRun run = RunProgram("--home " + Quoted(home) + " " + c.command, {}, Headless(ca));
    EXPECT_EQ(run.status, 1) << run.output;
    static const std::regex kOneLine("halcyralink: [^\n]+\n");
    EXPECT_TRUE(std::regex_match(run.err, kOneLine)) << run.err;
    const std::string server =
        c.situation == Situation::kServerDown ? server_down_ : Installed(c.situation).sim.Host();
    for (std::string part : c.parts) {
      if (const auto at = part.find("SERVER"); at != std::string::npos) part.replace(at, 6, server);
      EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
    }
    static const std::regex kRaw(
        "ErrNo|error [0-9]|0x[0-9A-Fa-f]{8}|InternetConnect|VEVid|Sync[0-9]");
    EXPECT_FALSE(std::regex_search(run.err, kRaw)) << run.err;
    if (not_installed) {
      EXPECT_EQ(Files(home), before) << "nothing is created";
    }
    if (c.situation == Situation::kNoFolder) {
      EXPECT_FALSE(fs::exists(home));
    }
  }

  std::string server_down_;
  std::map<Situation, std::unique_ptr<CommandLineInstallation>> installations_;
};

}  // namespace

TEST_F(FailureLines, WithoutAnInstallationEveryCommandSaysWhatToRunAndCreatesNothing) {
  const std::vector<std::string> commands = {"receive-files",
                                             "send-files",
                                             "sync --console",
                                             "send-receive --console",
                                             "exchange",
                                             "status",
                                             "batches",
                                             "outbox",
                                             "reports",
                                             "report --show 1",
                                             "show-batch --batch 1",
                                             "validate --batch 1",
                                             "folders",
                                             "folders --refresh",
                                             "configure"};
  for (const std::string& command : commands) {
    Check({command, Situation::kEmptyFolder, {"no installation in", "`halcyralink "}});
    Check({command,
           Situation::kNoFolder,
           {"no installation in", "the folder does not exist", "`halcyralink configure`"}});
  }
}

TEST_F(FailureLines, ConnectionAndSignInFailuresNameTheServerTheAccountAndWhatToDo) {
  const std::vector<std::string> commands = {
      "send-receive --console", "receive-files",     "send-files",
      "sync --console",         "folders --refresh", "exchange"};
  for (const std::string& command : commands) {
    const std::string name = command.substr(0, command.find(' '));
    Check({command,
           Situation::kWrongPassword,
           {": " + name + " failed: ", "SERVER refused the sign-in of account practice1",
            "`halcyralink configure --user practice1 --password-stdin`"}});
    Check({command,
           Situation::kServerDown,
           {": " + name + " failed: ", "cannot connect to the clearinghouse at SERVER",
            "`halcyralink configure --server HOST[:PORT]`"}});
  }
}

TEST_F(FailureLines, MissingFolderListsAndBatchesSayWhatToRun) {
  const Case cases[] = {
      {"receive-files", Situation::kNoFolderList, {"no folder list in", "folders --refresh"}},
      {"send-files", Situation::kNoFolderList, {"no folder list in", "folders --document CODE"}},
      {"show-batch --batch 999",
       Situation::kReadyInstalled,
       {"there is no batch 999", "`halcyralink batches`"}},
      {"validate --batch 999", Situation::kReadyInstalled, {"there is no batch 999"}},
      {"report --show 7",
       Situation::kReadyInstalled,
       {"there is no stored report 7", "`halcyralink reports`"}},
      {"folders --document NOPE --inbound /tmp",
       Situation::kReadyInstalled,
       {"there is no document NOPE", "X12", "folders --refresh"}},
  };
  for (const Case& c : cases) Check(c);
}
