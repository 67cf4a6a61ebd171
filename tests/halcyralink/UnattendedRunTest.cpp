// The front end run unattended on a server: set up from the command line only, run
// from a timer without a terminal, followed through its log, read from a read-only
// copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "CommandLineInstallation.h"

namespace fs = std::filesystem;

namespace {

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string LogOf(const CommandLineInstallation& installation) {
  return ReadWholeFile(installation.home.File("logs/halcyralink.log"));
}

}  // namespace

TEST(Unattended, WithoutAHomeItAsksForOneAndWritesNothing) {
  TempFolder work;
  const bool root_had_local = fs::exists("/.local");
  for (const std::optional<std::string>& home : {std::optional<std::string>(), {"relative"}}) {
    const EnvChanges env = {
        {"HOME", home}, {"XDG_DATA_HOME", std::nullopt}, {"HALCYRA_HOME", std::nullopt}};
    ProgramRun run = RunProgram("create-database --database " + Quoted(work.File("claims.db")), {},
                                Headless(env));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.err,
              "halcyralink: no installation folder: HOME and XDG_DATA_HOME are not set; give "
              "--home DIR or set HALCYRA_HOME\n");
    // The help still works, and names the default without a home.
    EXPECT_EQ(RunProgram("batches --help", {}, Headless(env)).status, 0);
  }
  EXPECT_TRUE(fs::is_empty(work.path()));
  EXPECT_EQ(fs::exists("/.local"), root_had_local) << "nothing is written at the root";
}

TEST(Unattended, ConfigureAcceptsOnlyAHostWithAPort) {
  CommandLineInstallation installation;
  const struct {
    std::string server;
    int status;
    std::string why;
  } cases[] = {
      {"127.0.0.1:8443", 0, ""},
      {"clearinghouse.example.com", 0, ""},
      {"ch-1.example:443", 0, ""},
      {"[::1]:8443", 0, ""},
      {"127.0.0.1:99999", 2, "not a number from 1 to 65535"},
      {"127.0.0.1:0", 2, "not a number from 1 to 65535"},
      {"host:abc", 2, "not a number from 1 to 65535"},
      {"http://x.example", 2, "has a scheme"},
      {"x.example/qvl", 2, "without a path"},
      {"user@x.example", 2, "without a path, user"},
      {"::1", 2, "put it in brackets"},
      {"-x.example", 2, "is not a host name"},
      {"a..example", 2, "is not a host name"},
      {"300.1.1.1", 2, "is not an IPv4 address"},
      {"''", 2, "the server is empty"},
  };
  for (const auto& c : cases) {
    ProgramRun run = installation.Run("configure --user practice1 --server " +
                                      (c.server == "''" ? c.server : Quoted(c.server)));
    EXPECT_EQ(run.status, c.status) << c.server << ": " << run.output;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << c.server << ": " << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, "server " + c.server + " (HTTPS), user practice1\n");
    }
  }
  // Refused values changed nothing.
  EXPECT_EQ(installation.Run("configure").out, "server [::1]:8443 (HTTPS), user practice1\n");
}

TEST(Unattended, ServersMarksTheServerTheAccountUses) {
  CommandLineInstallation installation;
  fs::copy_file(std::string(HALCYRA_DATA_DIR) + "/Servers.qvl",
                installation.home.File("Servers.qvl"));
  const std::string listed = installation.Run("servers").out;
  const std::string first = listed.substr(0, listed.find('\t'));

  ASSERT_NO_FATAL_FAILURE(installation.Configure(first, "Pw#12345"));
  const std::size_t end_of_first = listed.find('\n');
  EXPECT_EQ(
      installation.Run("servers").out,
      listed.substr(0, end_of_first) + "\tin use by the account" + listed.substr(end_of_first));

  ASSERT_NO_FATAL_FAILURE(installation.Configure("127.0.0.1:40999", "Pw#12345"));
  ProgramRun run = installation.Run("servers");
  EXPECT_EQ(run.out, listed + "127.0.0.1:40999\t(not in Servers.qvl)\tin use by the account\n");
  run = installation.Run("servers --json");
  EXPECT_NE(run.out.find("{\"address\": \"127.0.0.1:40999\", \"name\": \"(not in Servers.qvl)\", "
                         "\"inUse\": true, \"listed\": false}"),
            std::string::npos)
      << run.out;
}

// Set up with configure and folders only; received files land in the inbound folder,
// files put in the outbound folder travel and move to the history folder.
TEST(Unattended, SetUpFromTheCommandLineReceivesAndSendsFiles) {
  CommandLineInstallation installation;
  ASSERT_NO_FATAL_FAILURE(installation.SetUpFully());

  ProgramRun run = installation.Run("folders");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(
      run.out.find("X12 (ID 0): X12 Interchange\n  inbound    " + installation.inbound +
                   "/\n  outbound   " + installation.outbound + "/\n  history    " +
                   installation.history + "/\n  file name  @TransactionID_@InterchangeID.TXT\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("QVLNOTIFMSG (ID 1)"), std::string::npos) << run.out;
  run = installation.Run("folders --json");
  EXPECT_NE(
      run.out.find("{\"code\": \"X12\", \"id\": 0, \"name\": \"X12 Interchange\", \"inbound\": \"" +
                   installation.inbound + "/\""),
      std::string::npos)
      << run.out;

  installation.sim.QueueAcknowledgement(kUser, "<TA1 Interchange=\"000000001\"/>");
  run = installation.Run("receive-files");
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(FilesIn(installation.inbound).size(), 1u);
  EXPECT_EQ(run.out, "saved  " + installation.inbound + "/" + FilesIn(installation.inbound)[0] +
                         " (X12 Interchange)\n");

  std::ofstream(installation.outbound + "/claims.x12") << SampleInterchange();
  run = installation.Run("send-files");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.out.find("sent   claims.x12"), std::string::npos) << run.out;
  EXPECT_EQ(installation.sim.ReceivedFiles().size(), 1u);
  EXPECT_EQ(FilesIn(installation.outbound).size(), 0u);
  EXPECT_EQ(FilesIn(installation.history), std::vector<std::string>{"claims.x12"});

  // A folder that does not exist, and a rule that names a folder, are refused.
  run = installation.Run("folders --document X12 --inbound " +
                         Quoted(installation.home.File("nope")));
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
  run = installation.Run("folders --document X12 --file-name '../x.txt'");
  EXPECT_EQ(run.status, 2) << run.output;
  run = installation.Run("folders --inbound /tmp");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.err.find("--document CODE"), std::string::npos) << run.err;
  // An empty value clears a folder, as the editor allows.
  run = installation.Run("folders --document X12 --history ''");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.out.find("  history    - (sent files are deleted)"), std::string::npos) << run.out;
}

TEST(Unattended, ProgressShowsOnATerminalOrWhenAskedAndQuietLeavesOnlyFailures) {
  CommandLineInstallation installation;
  ASSERT_NO_FATAL_FAILURE(installation.SetUpFully());

  installation.sim.QueueAcknowledgement(kUser, "<TA1 Interchange=\"000000001\"/>");
  ProgramRun run = installation.Run("receive-files");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.err, "") << "no terminal: no progress";
  EXPECT_NE(run.out.find("saved  "), std::string::npos);

  installation.sim.QueueAcknowledgement(kUser, "<TA1 Interchange=\"000000002\"/>");
  run = installation.Run("receive-files --progress");
  EXPECT_NE(run.err.find("message list: 1 message(s)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("halcyralink: received 1 file(s)"), std::string::npos) << run.err;

  installation.sim.QueueAcknowledgement(kUser, "<TA1 Interchange=\"000000003\"/>");
  run = installation.Run("--quiet receive-files --progress");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(FilesIn(installation.inbound).size(), 3u);

  // Nothing waiting: nothing to say.
  run = installation.Run("receive-files");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");

  // Quiet still says why it failed, on one line; --verbose adds the details.
  installation.sim.SetFaults({{"Status", "500"}});
  run = installation.Run("receive-files --quiet");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Occurrences(run.err, "\n"), 1u) << run.err;
  EXPECT_NE(run.err.find("answered with an error (HTTP 500)"), std::string::npos) << run.err;
  run = installation.Run("receive-files --verbose");
  EXPECT_NE(run.err.find("halcyralink:   error "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("halcyralink:   text: "), std::string::npos) << run.err;
}

TEST(Unattended, TheLogKeepsEachRunPrivatelyAndIsRotated) {
  CommandLineInstallation installation;
  // No log in a folder that is not an installation.
  EXPECT_EQ(installation.Run("batches").status, 1);
  EXPECT_FALSE(fs::exists(installation.home.File("logs")));

  ASSERT_NO_FATAL_FAILURE(installation.SetUpFully());
  installation.sim.QueueAcknowledgement(kUser, "<TA1 Interchange=\"000000001\"/>");
  ASSERT_EQ(installation.Run("receive-files --quiet").status, 0);
  installation.sim.SetFaults({{"Status", "500"}});
  ASSERT_EQ(installation.Run("receive-files").status, 1);
  installation.sim.ClearFaults();

  const std::string log = LogOf(installation);
  static const std::regex kStamp("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} \\[[0-9]+\\] ");
  EXPECT_TRUE(std::regex_search(log, kStamp)) << log;
  for (const std::string& part :
       {"halcyralink --home " + installation.home.path() + " configure --server",
        std::string("folders --refresh"), std::string("] saved  ") + installation.inbound,
        std::string("] exit status 0"), std::string("] failed: receive-files failed: "),
        std::string("]   error "), std::string("]   text: "), std::string("] exit status 1")})
    EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(installation.home.File("logs/halcyralink.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Reading commands leave it as it was.
  ASSERT_EQ(installation.Run("batches").status, 0);
  ASSERT_EQ(installation.Run("status").status, 0);
  EXPECT_EQ(LogOf(installation), log);

  // Past its size it moves to .1, .2, .3; older lines go.
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(installation.Run("receive-files", {}, {{"HALCYRA_LOG_MAX_BYTES", "300"}}).status, 0);
  EXPECT_EQ(FilesIn(installation.home.File("logs")),
            (std::vector<std::string>{"halcyralink.log", "halcyralink.log.1", "halcyralink.log.2",
                                      "halcyralink.log.3"}));
  EXPECT_LT(fs::file_size(installation.home.File("logs/halcyralink.log")), 300u);
}

// A copy its user cannot write (files of another user, or a read-only mount) is read
// by every reading command, which says so once.
TEST(Unattended, AReadOnlyInstallationCanBeRead) {
  CommandLineInstallation installation;
  ASSERT_NO_FATAL_FAILURE(installation.CreateDatabase());
  ASSERT_NO_FATAL_FAILURE(installation.Configure(installation.sim.Host(), kPassword));
  ASSERT_EQ(installation.Run("generate --batch 1").status, 0);
  fs::copy_file(std::string(HALCYRA_DATA_DIR) + "/Servers.qvl",
                installation.home.File("Servers.qvl"));
  // As root the program runs as nobody, who may read but not write; otherwise the
  // files lose their write permission.
  std::optional<uid_t> reader;
  const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto folder =
      readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (geteuid() == 0) reader = 65534;
  for (const auto& entry : fs::recursive_directory_iterator(installation.home.path()))
    fs::permissions(entry.path(), entry.is_directory() ? folder : readable);
  fs::permissions(installation.home.path(), folder);

  const std::string at_home = "--home " + Quoted(installation.home.path()) + " ";
  for (const char* command :
       {"batches", "batches --json", "status", "status --json", "outbox",
        "show-batch --batch 2 --x12", "validate --outbox 1", "servers", "configure", "reports"}) {
    ProgramRun run = RunProgram(at_home + command, {}, Headless(), reader);
    EXPECT_EQ(run.status, 0) << command << ": " << run.output;
    // `reports` reads the database too, for the batches with something to show.
    const bool reads_database =
        std::string(command) != "servers" && std::string(command) != "configure";
    EXPECT_EQ(Occurrences(run.err, "is read-only: reading it without changes"),
              reads_database ? 1u : 0u)
        << command << ": " << run.err;
  }
  EXPECT_FALSE(fs::exists(installation.home.File("claims.db-shm")));
  // Writing commands fail with one line saying why.
  for (const char* command : {"generate --all-ready", "configure --user practice2"}) {
    ProgramRun run = RunProgram(at_home + command, {}, Headless(), reader);
    EXPECT_EQ(run.status, 1) << command << ": " << run.output;
    static const std::regex kOneLine("halcyralink: [^\n]+\n");
    EXPECT_TRUE(std::regex_match(run.err, kOneLine)) << command << ": " << run.err;
    static const std::regex kRaw("error [0-9]|0x[0-9A-Fa-f]{8}|source ");
    EXPECT_FALSE(std::regex_search(run.err, kRaw)) << command << ": " << run.err;
  }
  fs::permissions(installation.home.path(), fs::perms::owner_all);
}

TEST(Unattended, ExchangeRunsWhenDueAndOtherwiseEndsQuietly) {
  CommandLineInstallation installation;
  ASSERT_NO_FATAL_FAILURE(installation.SetUpFully());
  ASSERT_EQ(installation.Run("generate --all-ready").status, 0);

  ProgramRun run = installation.Run("exchange --if-due --quiet");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(installation.Run("outbox --json").out, "[]\n") << "everything was sent";

  // Within the polling interval (5 minutes unless the settings say otherwise): nothing.
  installation.sim.ClearReceived();
  run = installation.Run("exchange --if-due");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(installation.sim.Received().empty());

  // Once it has passed, the next run goes on.
  const std::string stamp = installation.home.File("ScheduledRun.stamp");
  fs::last_write_time(stamp, fs::last_write_time(stamp) - std::chrono::minutes(6));
  run = installation.Run("exchange --if-due --progress");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.out.find("sent 0 of 0 queued interchange(s)"), std::string::npos) << run.out;
  EXPECT_FALSE(installation.sim.Received().empty());
}
