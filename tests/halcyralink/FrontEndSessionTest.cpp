// Sessions of the front end as a billing clerk and an integrator run it: the real
// program, its exit statuses, what it prints where, and what it leaves on disk.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "RunProgram.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/FileIo.h"
#include "platform/Text.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"

namespace fs = std::filesystem;

namespace {

ProgramRun RunFrontEnd(const TempFolder& home, const std::string& arguments,
                       const std::string& input = {}, const EnvChanges& env = {}) {
  return RunInHome(home.path(), arguments, input, Headless(env));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string Count(const std::string& database, const std::string& sql) {
  halcyra::platform::database::Connection connection("Data Source=" + database);
  return connection.OpenRecordset(sql).Field(0);
}

// An installation with a demo database of `claims` claims in batches of `per_batch`.
void CreateInstallation(const TempFolder& home, int claims, int per_batch) {
  ProgramRun run = RunFrontEnd(
      home, "create-database --database " + Quoted(home.File("claims.db")) + " --claims " +
                std::to_string(claims) + " --claims-per-batch " + std::to_string(per_batch));
  ASSERT_EQ(run.status, 0) << run.output;
}

// Plants faults in the installation's claims database.
void ChangeClaims(const TempFolder& home, std::initializer_list<const char*> statements) {
  halcyra::platform::database::Connection claims("Data Source=" + home.File("claims.db"));
  for (const char* statement : statements) claims.Execute(statement);
}

// Every file under a folder: its size, time and content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string state = "folder";
    if (entry.is_regular_file())
      state = std::to_string(entry.last_write_time().time_since_epoch().count()) + " " +
              ReadWholeFile(entry.path().string());
    files[entry.path().string()] = state;
  }
  return files;
}

// The program on a terminal of its own, `columns` wide; `react` sees everything it
// printed so far and may type into it. What the terminal showed, and the status.
struct TerminalRun {
  int status;
  std::string screen;
};
TerminalRun RunOnTerminal(const std::string& arguments, unsigned short columns,
                          const std::function<void(int, const std::string&)>& react = {},
                          const EnvChanges& env = Headless()) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 40;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ApplyEnvChanges(env);
    const std::string command = std::string("exec ") + HALCYRALINK_PROGRAM + " " + arguments;
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  for (;;) {
    pollfd waiting{master, POLLIN, 0};
    if (poll(&waiting, 1, 30000) <= 0) break;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the program and its terminal are gone
    screen.append(buffer, static_cast<std::size_t>(n));
    if (react) react(master, screen);
  }
  close(master);
  return {WaitFor(pid), screen};
}

// What a terminal shows of a piece of output: without escape sequences.
std::string Visible(const std::string& text) {
  static const std::regex kEscape("\x1b\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(text, kEscape, "");
}

std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

}  // namespace

TEST(FrontEndSession, CreateConfigureGenerateAndListAsTablesAndJson) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 9, 3));
  fs::copy_file(std::string(HALCYRA_DATA_DIR) + "/Servers.qvl", home.File("Servers.qvl"));

  ProgramRun run = RunFrontEnd(
      home, "configure --server 127.0.0.1:9 --user practice1 --password-stdin", "Secret$99\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.out, "server 127.0.0.1:9 (HTTPS), user practice1\n");
  EXPECT_EQ(halcyra::platform::ReadFileBytes(home.File("Settings.tws")).find("Secret$99"),
            std::string::npos)
      << "the password is not stored in plain text";

  run = RunFrontEnd(home, "batches --status S --json");
  EXPECT_EQ(
      run.out.rfind("[\n  {\"batchId\": 1, \"batchNumber\": \"B0001\", \"status\": \"S\", "
                    "\"claims\": 3, \"controlNumber\": \"\", \"claimCounts\": {\"S\": 3}, "
                    "\"summary\": \"3 of 3 claims ready\", \"claimStatuses\": [{\"claimId\": 1, "
                    "\"claimNumber\": ",
                    0),
      0u)
      << run.out;

  // Standard output: one line per queued batch. Standard error: the progress (asked
  // for: it is no terminal), every line of it ended.
  run = RunFrontEnd(home, "generate --all-ready --progress");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "queued batch B0001 (ID 1): control number 000000001, 3 claim(s)",
                                "queued batch B0002 (ID 2): control number 000000002, 3 claim(s)",
                                "queued batch B'0003 (ID 3): control number 000000003, 3 claim(s)",
                            }));
  EXPECT_NE(run.err.find("[ OK ] Preparing Batch: 3 / 3\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("halcyralink: queued 3 of 3 batch(es)\n"), std::string::npos);
  EXPECT_EQ(run.err.back(), '\n');

  run = RunFrontEnd(home, "batches");
  EXPECT_NE(run.out.find("B'0003        W       3       000000003"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Status: S ready to generate, W generated and queued, waiting for the "
                         "clearinghouse, V acknowledged without errors, X rejected, P accepted "
                         "and processed, D rejected as a duplicate\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Lines(RunFrontEnd(home, "batches --status S").out).size(), 2u)
      << "the header and the legend only";
  run = RunFrontEnd(home, "batches --status Q");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unknown status 'Q'"), std::string::npos) << run.err;

  run = RunFrontEnd(home, "outbox");
  EXPECT_NE(run.out.find("MsgID  Control number  Batch         Claims  Created"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("3      000000003       B'0003        3       "), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("3 document(s) queued"), std::string::npos) << run.out;
  run = RunFrontEnd(home, "outbox --json");
  EXPECT_NE(run.out.find("{\"msgId\": 3, \"controlNumber\": \"000000003\", \"batchNumber\": "
                         "\"B'0003\", \"claims\": 3, "),
            std::string::npos)
      << run.out;
  run = RunFrontEnd(home, "outbox --show 1 --x12");
  EXPECT_EQ(run.out.rfind("ISA*00*", 0), 0u) << run.out;
  run = RunFrontEnd(home, "servers --json");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.out.rfind("[\n  {\"address\": ", 0), 0u) << run.out;

  // Nothing is left to generate: a second run queues nothing.
  run = RunFrontEnd(home, "generate --all-ready");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no batch to generate"), std::string::npos) << run.output;
}

TEST(FrontEndSession, HomeGoesBeforeOrAfterTheCommandAndEveryHelpShowsIt) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 2, 2));
  for (const std::string& arguments :
       {"--home " + Quoted(home.path()) + " batches", "batches --home " + Quoted(home.path())}) {
    ProgramRun run = RunProgram(arguments, {}, Headless());
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.output;
    EXPECT_NE(run.out.find("B0001"), std::string::npos) << run.out;
  }
  for (const char* command :
       {"", "create-database", "configure", "batches", "generate", "show-batch", "outbox",
        "servers", "write-servers", "sample-document"}) {
    ProgramRun run = RunProgram(std::string(command) + " --help");
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_NE(run.out.find("--home"), std::string::npos) << command << ": " << run.out;
  }
  ProgramRun run = RunProgram("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("halcyralink ", 0), 0u) << run.out;
}

TEST(FrontEndSession, TheSampleDocumentCarriesTheProgramsVersion) {
  const ProgramRun version = RunProgram("--version");
  ASSERT_EQ(version.status, 0);
  // "halcyralink 1.2.3\n"
  const std::string number =
      halcyra::platform::Trim(std::string_view(version.out).substr(version.out.find(' ') + 1),
                              halcyra::platform::kWhitespace);
  ASSERT_FALSE(number.empty()) << version.out;
  const ProgramRun sample = RunProgram("sample-document");
  EXPECT_EQ(sample.status, 0) << sample.output;
  EXPECT_NE(sample.out.find("AppVersion=\"" + number + "\""), std::string::npos)
      << number << ": " << sample.out.substr(0, 200);
}

TEST(FrontEndSession, ReadOnlyCommandsLeaveEveryFileAsItWas) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 4, 2));
  fs::copy_file(std::string(HALCYRA_DATA_DIR) + "/Servers.qvl", home.File("Servers.qvl"));
  const auto before = Snapshot(home.path());
  for (const char* command : {"batches", "batches --json", "outbox", "outbox --json", "servers",
                              "show-batch --batch 1 --x12", "configure"}) {
    ProgramRun run = RunFrontEnd(home, command);
    EXPECT_EQ(run.status, 0) << command << ": " << run.output;
  }
  EXPECT_EQ(Snapshot(home.path()), before);

  // An empty folder stays empty.
  TempFolder empty;
  for (const char* command : {"batches", "outbox", "servers", "show-batch --batch 1", "configure"})
    EXPECT_EQ(RunFrontEnd(empty, command).status, 1) << command;
  EXPECT_TRUE(fs::is_empty(empty.path()));
}

TEST(FrontEndSession, MissingInstallationsSayWhatToDo) {
  TempFolder home;
  const std::string gone = home.File("gone");
  struct Case {
    std::string home;
    std::string command;
    std::string message;
  } cases[] = {
      {home.path(), "batches",
       "halcyralink: no installation in " + home.path() +
           ": run `halcyralink create-database` or `configure` first\n"},
      {home.path(), "outbox --show 1", "no installation in " + home.path() + ": run"},
      {gone, "batches",
       "halcyralink: no installation in " + gone + ": the folder does not exist ("},
      {gone, "servers", "no installation in " + gone + ": the folder does not exist"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunProgram("--home " + Quoted(c.home) + " " + c.command, {}, Headless());
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(gone));

  // Settings without a database.
  ASSERT_EQ(RunFrontEnd(home, "configure --user practice1").status, 0);
  ProgramRun run = RunFrontEnd(home, "generate --all-ready");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no claims database in " + home.path() +
                         ": run `halcyralink create-database` first"),
            std::string::npos)
      << run.err;
}

TEST(FrontEndSession, WithoutHomeTheInstallationIsTheUsersDataFolder) {
  TempFolder data;
  const EnvChanges env = {{"HALCYRA_HOME", std::nullopt}, {"XDG_DATA_HOME", data.path()}};
  ProgramRun run =
      RunProgram("create-database --database " + Quoted(data.File("claims.db")) + " --claims 2", {},
                 Headless(env));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(data.File("halcyralink/Settings.tws")));
  run = RunProgram("batches", {}, Headless(env));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.out.find("B0001"), std::string::npos);
}

TEST(FrontEndSession, ConfigureChangesOnlyWhatItIsGiven) {
  TempFolder home;
  ASSERT_EQ(RunFrontEnd(home,
                        "configure --server ch.example:8443 --user practice1 --no-ssl "
                        "--password-stdin",
                        "First#1\n")
                .status,
            0);
  ProgramRun run = RunFrontEnd(home, "configure --user practice2");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.out, "server ch.example:8443 (HTTP), user practice2\n");

  // An empty password is refused, and nothing given with it is stored.
  for (const std::string input : {"", "\n"}) {
    run = RunFrontEnd(home, "configure --user practice3 --password-stdin", input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the password read from standard input is empty: nothing was changed"),
              std::string::npos)
        << run.err;
  }
  ScopedEnv installation("HALCYRA_HOME", home.path());
  halcyra::settings::CTWSettFile settings;
  EXPECT_EQ(settings.GetTWSetting("sPassword"), "First#1");
  EXPECT_EQ(settings.GetTWSetting("sUserName"), "practice2");
  EXPECT_EQ(settings.GetTWSetting("bSSL"), "False");
}

TEST(FrontEndSession, ConfigureSetsTheX12VersionThatStatusShows) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 4, 2));
  ProgramRun run = RunFrontEnd(home, "status");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lines(run.out).front(), "X12 version in use: 4010 (004010X098A1)") << run.out;

  const std::string settings_file = home.File("Settings.tws");
  run = RunFrontEnd(home, "configure --x12-version 5010");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.out, "X12 version 5010 (005010X222A1)\n");
  {
    ScopedEnv installation("HALCYRA_HOME", home.path());
    halcyra::settings::CTWSettFile settings;
    EXPECT_EQ(settings.GetTWSetting("X12Version"), "5010");
    EXPECT_THROW(settings.GetTWSetting("bSSL"), halcyra::platform::AutomationError)
        << "the account is left as it was";
  }
  const std::string stored = halcyra::platform::ReadFileBytes(settings_file);

  // Anything else is bad usage, said on one line (then the usual pointer to --help), and
  // changes nothing.
  for (const char* value : {"6010", "''", "'5010 '", "4010X098A1", "'5010;4010'"}) {
    SCOPED_TRACE(value);
    run = RunFrontEnd(home, std::string("configure --user other --x12-version ") + value);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_match(Lines(run.err).front(),
                                 std::regex("--x12-version: '.*' is no X12 version: give 4010 or "
                                            "5010")))
        << run.err;
  }
  EXPECT_EQ(halcyra::platform::ReadFileBytes(settings_file), stored);

  run = RunFrontEnd(home, "status");
  EXPECT_EQ(Lines(run.out).front(), "X12 version in use: 5010 (005010X222A1)") << run.out;
  run = RunFrontEnd(home, "status --json");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::regex version("\"x12VersionInUse\": \"5010 \\(005010X222A1\\)\"");
  EXPECT_EQ(std::distance(std::sregex_iterator(run.out.begin(), run.out.end(), version),
                          std::sregex_iterator()),
            2)
      << run.out;

  // A value written by hand is shown with what to run; status still answers.
  {
    ScopedEnv installation("HALCYRA_HOME", home.path());
    halcyra::settings::CTWSettFile().SetTWSetting("X12Version", "5011");
  }
  run = RunFrontEnd(home, "status");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lines(run.out).front(),
            "X12 version in use: '5011', which is neither 4010 nor 5010 (halcyralink configure "
            "--x12-version 4010|5010)");
  run = RunFrontEnd(home, "configure --x12-version 4010 --user practice7");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"X12 version 4010 (004010X098A1)",
                                                      "server  (HTTPS), user practice7"}));
}

TEST(FrontEndSession, PasswordTypedOnATerminalIsNotEchoed) {
  TempFolder home;
  bool typed = false;
  TerminalRun run = RunOnTerminal(
      "--home " + Quoted(home.path()) + " configure --user practice1 --password-stdin", 80,
      [&typed](int terminal, const std::string& screen) {
        if (!typed && screen.find("Password: ") != std::string::npos) {
          typed = true;
          ASSERT_EQ(write(terminal, "Typed$Secret\n", 13), 13);
        }
      });
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_TRUE(typed);
  EXPECT_EQ(run.screen.find("Typed$Secret"), std::string::npos) << run.screen;
  ScopedEnv installation("HALCYRA_HOME", home.path());
  EXPECT_EQ(halcyra::settings::CTWSettFile().GetTWSetting("sPassword"), "Typed$Secret");
}

TEST(FrontEndSession, CreateDatabaseLeavesNothingBehindWhenItFails) {
  TempFolder home;
  const std::string fresh = home.File("new-home");
  ProgramRun run = RunProgram("--home " + Quoted(fresh) + " create-database --database " +
                                  Quoted(home.File("no-such-folder/claims.db")),
                              {}, Headless());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no-such-folder does not exist"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(home.path())) << "neither the home nor a database file";

  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 2, 2));
  // Everything but the log, which records the failure.
  const auto installation = [&home] {
    auto files = Snapshot(home.path());
    std::erase_if(files,
                  [](const auto& file) { return file.first.find("/logs") != std::string::npos; });
    return files;
  };
  const auto before = installation();
  run = RunFrontEnd(home, "create-database --database " + Quoted(home.File("claims.db")));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("already exists: add --replace to overwrite it"), std::string::npos)
      << run.err;
  EXPECT_EQ(installation(), before);

  run = RunFrontEnd(home,
                    "create-database --replace --claims 5 --claims-per-batch 5 "
                    "--database " +
                        Quoted(home.File("claims.db")));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Count(home.File("claims.db"), "SELECT COUNT(*) FROM Claims"), "5");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(home.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Settings.tws", "claims.db", "logs"}));
}

TEST(FrontEndSession, FailedBatchIsNamedAndTheBatchesAfterItAreStillGenerated) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 9, 3));
  // A claim of batch 2 whose rendering provider is gone no longer joins.
  ChangeClaims(home, {"UPDATE Claims SET RenderingProviderID = 999999 WHERE ClaimID = "
                      "(SELECT MIN(ClaimID) FROM Claims WHERE BatchID = 2)"});
  const std::string claim =
      Count(home.File("claims.db"), "SELECT MIN(ClaimID) FROM Claims WHERE BatchID = 2");

  ProgramRun run = RunFrontEnd(home, "generate --all-ready");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;
  EXPECT_NE(run.out.find("queued batch B0001 (ID 1)"), std::string::npos);
  EXPECT_NE(run.out.find("queued batch B'0003 (ID 3)"), std::string::npos);
  // One line: the batch, the claim and what it lacks.
  const std::regex failure(
      "halcyralink: batch B0002 \\(ID 2\\) failed: Inconsistent batch: 'B0002', please save "
      "all claims in this batch and try again\\. \\(claim " +
      claim + "( \\([^)]*\\))?: no rendering provider \\(MasterProviders 999999\\)\\)\n");
  EXPECT_TRUE(std::regex_search(run.err, failure)) << run.err;
  EXPECT_NE(run.err.find("halcyralink: queued 2 of 3 batch(es); failed: batch B0002 (ID 2)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Count(home.File("claims.db"), "SELECT COUNT(*) FROM Outbox"), "2");
  EXPECT_EQ(Count(home.File("claims.db"), "SELECT Status FROM ClaimBatches WHERE BatchID = 2"),
            "S");

  // A named batch that does not exist is refused before any batch is generated.
  run = RunFrontEnd(home, "generate --batch 2 --batch 77");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "halcyralink: there is no batch 77\n");
  EXPECT_EQ(Count(home.File("claims.db"), "SELECT COUNT(*) FROM Outbox"), "2");
}

TEST(FrontEndSession, BadUsageExitsTwoWithOneLine) {
  TempFolder home;
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"generate --console", "name batches with --batch, or use --all-ready"},
      {"generate --batch x", "--batch"},
      {"no-such-command", "not expected: no-such-command"},
      {"", "name a command"},
      {"create-database", "--database is required"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunFrontEnd(home, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << ": " << run.output;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(FrontEndSession, FirstCtrlCCancelsAfterTheBatchInHandAndSaysWhatWasLeft) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 80, 2));
  StartedProgram program("--home " + Quoted(home.path()) + " generate --all-ready --progress", {},
                         Headless());
  ASSERT_TRUE(program.WaitForErr("Preparing Batch: 1 / 40")) << program.Err();
  // Stopped, so the interrupt lands while the run is in its first batches.
  kill(program.pid(), SIGSTOP);
  kill(program.pid(), SIGINT);
  kill(program.pid(), SIGCONT);
  ProgramRun run = program.Wait();
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("halcyralink: cancelling after this batch… (Ctrl+C again stops at "
                         "once)\n"),
            std::string::npos)
      << run.err;
  const std::size_t queued = Lines(run.out).size();
  EXPECT_GE(queued, 1u);
  EXPECT_LT(queued, 40u);
  EXPECT_NE(run.err.find("halcyralink: cancelled: queued " + std::to_string(queued) +
                         " of 40 batch(es); not generated: batch B"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(std::regex_search(run.err, std::regex("batch B'?0040 \\(ID 40\\)\n$"))) << run.err;
  EXPECT_EQ(Count(home.File("claims.db"), "SELECT COUNT(*) FROM Outbox"), std::to_string(queued));
}

TEST(FrontEndSession, SecondCtrlCStopsAtOnce) {
  TempFolder home;
  // One batch large enough to be still in hand when the second Ctrl+C comes.
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 1500, 1500));
  StartedProgram program("--home " + Quoted(home.path()) + " generate --all-ready --progress", {},
                         Headless());
  ASSERT_TRUE(program.WaitForErr("Preparing Batch: 1 / 1")) << program.Err();
  kill(program.pid(), SIGINT);
  // Acknowledged while the batch is still being built.
  ASSERT_TRUE(program.WaitForErr("cancelling after this batch")) << program.Err();
  kill(program.pid(), SIGINT);
  ProgramRun run = program.Wait();
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.err.find("halcyralink: stopped\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Count(home.File("claims.db"), "SELECT COUNT(*) FROM Outbox"), "0");
}

TEST(FrontEndSession, ProgressFitsANarrowTerminalAndEndsItsLines) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 12, 1));
  TerminalRun run = RunOnTerminal("--home " + Quoted(home.path()) + " generate --all-ready", 32);
  ASSERT_EQ(run.status, 0) << run.screen;
  // Every redraw of the bar fits the 32 columns, so none spills onto a new line.
  std::size_t bars = 0;
  for (const std::string& piece : Lines(std::regex_replace(run.screen, std::regex("\r"), "\n"))) {
    const std::string shown = Visible(piece);
    if (shown.find('%') == std::string::npos) continue;
    ++bars;
    EXPECT_LT(Width(shown), 32u) << shown;
  }
  EXPECT_GT(bars, 0u);
  EXPECT_EQ(run.screen.find("%queued"), std::string::npos);
  // The last line is ended: after its line feed only the bar's erasure may follow.
  EXPECT_EQ(Visible(run.screen.substr(run.screen.rfind('\n') + 1)).find_first_not_of('\r'),
            std::string::npos)
      << run.screen;
  EXPECT_TRUE(std::regex_search(run.screen, std::regex("queued batch B'?0012 \\(ID 12\\)")))
      << run.screen;
}

TEST(FrontEndSession, UnreachableDisplayFallsBackToTheTerminalWithOneWarning) {
  TempFolder home;
  TempFolder runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all);
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 4, 2));
  ProgramRun run = RunFrontEnd(home, "generate --all-ready --progress", {},
                               {{"DISPLAY", ":4242"},
                                {"QT_QPA_PLATFORM", std::nullopt},
                                {"XDG_RUNTIME_DIR", runtime.path()}});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;
  const std::regex warning(
      "^halcyralink: warning: no status window \\(the message window server .*TWMsgBox ended "
      "before it answered \\(the display :4242 cannot be opened\\)\\); progress goes to this "
      "terminal$");
  std::size_t warnings = 0;
  for (const std::string& line : Lines(run.err)) warnings += std::regex_search(line, warning);
  EXPECT_EQ(warnings, 1u) << run.err;
  EXPECT_NE(run.err.find("[ OK ] Preparing Batch: 2 / 2"), std::string::npos) << run.err;
}

// The terminal shows a batch's warning as a warning, and the counting line, printed
// again when it changes, ends done, or failed for a batch that failed: a warning line
// keeps its mark whatever happens after it.
TEST(FrontEndSession, ConsoleKeepsWarningsAndEndsTheCountingLineDoneOrFailed) {
  TempFolder home;
  ASSERT_NO_FATAL_FAILURE(CreateInstallation(home, 8, 2));
  // Batches 1 and 3 hold a claim whose total is not its lines' sum; batch 2 a claim
  // whose payer responsibility has no payer, which fails it.
  ChangeClaims(home,
               {"UPDATE Claims SET ClaimTotal = ClaimTotal + 10 WHERE ClaimID IN (SELECT "
                "MIN(ClaimID) FROM Claims WHERE BatchID IN (1, 3) GROUP BY BatchID)",
                "UPDATE Claims SET PriPayerIDResp = 4 WHERE ClaimID = (SELECT MIN(ClaimID) FROM "
                "Claims WHERE BatchID = 2)"});
  const ProgramRun run = RunFrontEnd(home, "generate --all-ready --console --progress");
  ASSERT_EQ(run.status, 1) << run.output;
  std::vector<std::string> warnings, counting;
  for (const std::string& line : Lines(run.err)) {
    EXPECT_FALSE(line.starts_with("[ OK ] Batch") || line.starts_with("[FAIL] Batch")) << line;
    if (line.find("problem(s) a payer may reject") != std::string::npos) warnings.push_back(line);
    if (line.find("Preparing Batch:") != std::string::npos) counting.push_back(line);
  }
  ASSERT_EQ(warnings.size(), 2u) << run.err;
  EXPECT_TRUE(warnings[0].starts_with("[WARN] Batch B0001: ")) << warnings[0];
  EXPECT_TRUE(warnings[1].starts_with("[WARN] Batch B'0003: ")) << warnings[1];
  EXPECT_NE(std::find(counting.begin(), counting.end(), "[FAIL] Preparing Batch: 2 / 4"),
            counting.end())
      << run.err;
  // The batches after the failed one count anew, on a transmission of their own.
  ASSERT_FALSE(counting.empty());
  EXPECT_EQ(counting.back(), "[ OK ] Preparing Batch: 2 / 2") << run.err;
}
