// What `generate` leaves in the outbox when processes run at once, are killed, run
// out of disk, or are given batches that are not ready: every ready batch queued
// once, every interchange control number issued once. Real processes, real files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "demodata/DemoSettings.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"

using namespace halcyra::platform;
using namespace halcyra::settings;
namespace demodata = halcyra::demodata;

namespace {

// A command line started in the background; Finish collects its output and status.
class Started {
 public:
  explicit Started(const std::string& command) : pipe_(popen((command + " 2>&1").c_str(), "r")) {}
  ProgramRun Finish() {
    std::string output;
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe_)) > 0;)
      output.append(buffer.data(), n);
    return {pclose(pipe_), output, {}, {}};
  }

 private:
  FILE* pipe_;
};

// The ISA13 of a queued or sent segment document.
std::string ControlNumberOf(const std::string& body) {
  const auto at = body.find("ISA13=\"");
  return at == std::string::npos ? "(none)" : body.substr(at + 7, 9);
}

// An installation with its own settings and a generated claims database.
class Installation : public ::testing::Test {
 protected:
  void Create(int claims, int claims_per_batch) {
    demodata::DemoDataOptions options;
    options.seed = 13;
    options.claims = claims;
    options.claims_per_batch = claims_per_batch;
    summary = demodata::GenerateDemoDatabase(database, options);
    CTWSettFile settings;
    demodata::WriteInstallationSettings(settings, database, summary);
    settings.SetTWSetting("sUserName", "practice1");
  }

  // The front end's command line in this installation; `shell` runs first (exports,
  // limits), and the program replaces the shell so its own status is reported.
  std::string Command(const std::string& arguments, const std::string& shell = {}) const {
    return shell + " exec " + HALCYRALINK_PROGRAM + " --home '" + home.path() + "' " + arguments +
           " </dev/null";
  }
  ProgramRun Run(const std::string& arguments, const std::string& shell = {}) const {
    return Started(Command(arguments, shell)).Finish();
  }

  database::Connection Db() const {
    return database::Connection(demodata::ConnectionStringFor(database));
  }
  std::string Scalar(const std::string& sql,
                     const std::vector<database::Value>& parameters = {}) const {
    return Db().OpenRecordset(sql, parameters).Field(0);
  }
  std::string Batch(std::size_t index) const { return std::to_string(summary.batch_ids.at(index)); }

  // Everything wrong with the queue: a batch in W without exactly one outbox row
  // carrying its number, a ready batch in the outbox, a claim whose number is not
  // its batch's, a control number on two interchanges (queued or sent). Empty when
  // all is well.
  std::string QueueProblems() const {
    std::ostringstream problems;
    database::Connection db = Db();
    std::map<std::string, std::vector<std::string>> queued;  // DocNo -> ISA13s
    std::map<std::string, int> issued;                       // ISA13 -> interchanges
    for (const char* sql : {"SELECT DocNo, Body FROM Outbox WHERE DocID = 1",
                            "SELECT DocNo, Body FROM Message WHERE DocID = 1 AND IncMsg = 0"}) {
      const bool outbox = std::string(sql).find("Outbox") != std::string::npos;
      for (database::Recordset rows = db.OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext()) {
        const std::string number = ControlNumberOf(rows.Field("Body"));
        if (++issued[number] == 2) problems << "ISA13 " << number << " issued twice; ";
        if (outbox) queued[rows.Field("DocNo")].push_back(number);
      }
    }
    for (database::Recordset batches = db.OpenRecordset(
             "SELECT BatchID, BatchNumber, Status, InterchangeControlNumber FROM ClaimBatches");
         !batches.IsEOF(); batches.MoveNext()) {
      const std::string id = batches.Field("BatchID");
      const auto rows = queued[batches.Field("BatchNumber")];
      const std::string number = batches.Field("InterchangeControlNumber");
      if (batches.Field("Status") == "S" && !rows.empty())
        problems << "ready batch " << id << " is queued; ";
      if (batches.Field("Status") != "W") continue;
      if (rows.size() != 1 || rows[0] != number)
        problems << "batch " << id << " (" << number << ") has " << rows.size() << " outbox rows; ";
      const std::string astray = db.OpenRecordset(
                                       "SELECT COUNT(*) FROM Claims WHERE BatchID = ? AND "
                                       "(Status <> 'W' OR InterchangeControlNumber <> ?)",
                                       {std::stoll(id), number})
                                     .Field(0);
      if (astray != "0") problems << astray << " claims of batch " << id << " differ; ";
    }
    return problems.str();
  }

  long Queued() const { return std::stol(Scalar("SELECT COUNT(*) FROM Outbox")); }
  long Waiting() const {
    return std::stol(Scalar("SELECT COUNT(*) FROM ClaimBatches WHERE Status = 'W'"));
  }

  void ExpectAFullDisk(const std::string& shell = {}) const;

  TempFolder home;
  ScopedEnv home_env{"HALCYRA_HOME", home.path()};
  ScopedEnv app_data_env{"LocalAppData", home.path()};
  std::string database = home.File("claims.db");
  demodata::DemoDataSummary summary;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(Installation, TwoProcessesAtOnceQueueEveryBatchOnceWithItsOwnNumber) {
  Create(60, 3);
  const std::size_t batches = summary.batch_ids.size();
  ASSERT_EQ(batches, 20u);
  struct Case {
    const char* name;
    std::string first;
    std::string second;
  };
  std::string half[2];
  for (std::size_t i = 0; i < batches; ++i) half[i < batches / 2] += " --batch " + Batch(i);
  const Case cases[] = {
      {"the same batches", "generate --all-ready --console", "generate --all-ready --console"},
      {"disjoint batches", "generate --console" + half[0], "generate --console" + half[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to ready, as if nothing had been generated, and the outbox emptied.
    Db().ExecuteScript(
        "UPDATE ClaimBatches SET Status = 'S'; UPDATE Claims SET Status = 'S'; "
        "INSERT INTO Message (DocNo, DocID, Body, IncMsg) SELECT DocNo, DocID, Body, 0 FROM "
        "Outbox; DELETE FROM Outbox;");
    Started first(Command(c.first));
    Started second(Command(c.second));
    const ProgramRun one = first.Finish();
    const ProgramRun two = second.Finish();
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(two.status, 0) << two.output;
    EXPECT_EQ(QueueProblems(), "");
    EXPECT_EQ(Queued(), static_cast<long>(batches));
    EXPECT_EQ(Waiting(), static_cast<long>(batches));
  }
}

TEST_F(Installation, DuplicateMissingAndNotReadyBatchesAreRefusedClearly) {
  Create(9, 3);
  const std::string a = Batch(0), b = Batch(1);
  ProgramRun run = Run("generate --console --batch " + a + " --batch " + a);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "queued 1 of 1 batch(es)")) << run.output;
  EXPECT_EQ(Queued(), 1);

  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"generate --console --batch " + a, "is not ready to generate: its status is 'W', not 'S'"},
      {"generate --console --batch " + b + " --batch " + a, "its status is 'W', not 'S'"},
      {"generate --console --batch 999", "there is no batch 999"},
      {"show-batch --batch 999", "there is no batch 999"},
      {"show-batch --x12 --batch " + a, "is not ready to be generated: its status is 'W'"},
  };
  for (const auto& c : cases) {
    run = Run(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_TRUE(Contains(run.output, c.message)) << c.arguments << ": " << run.output;
    EXPECT_FALSE(Contains(run.output, "ISA*")) << c.arguments;
  }
  // Nothing else was generated or queued, and no number was taken for it.
  EXPECT_EQ(Queued(), 1);
  EXPECT_EQ(Waiting(), 1);
  EXPECT_EQ(CTWSettFile().GetTWSetting("InterchageControlNoIndex"), "2");
  EXPECT_EQ(QueueProblems(), "");
}

TEST_F(Installation, NumbersStayNewAfterRegeneratingAndRestoringTheSettings) {
  Create(12, 3);
  const std::string settings = home.File("Settings.tws");
  const std::string saved = home.File("Settings.saved");
  ASSERT_EQ(Run("generate --console --batch " + Batch(0)).status, 0);
  std::filesystem::copy_file(settings, saved);
  ASSERT_EQ(Run("generate --console --batch " + Batch(1)).status, 0);
  // The second batch is sent, rejected and generated again.
  Db().ExecuteScript(
      "INSERT INTO Message (DocNo, DocID, Body, IncMsg) SELECT DocNo, DocID, Body, 0 FROM Outbox "
      "WHERE MsgID = 2; DELETE FROM Outbox WHERE MsgID = 2; UPDATE ClaimBatches SET Status = "
      "'S' WHERE BatchID = " +
      Batch(1) + "; UPDATE Claims SET Status = 'S' WHERE BatchID = " + Batch(1) + ";");
  ASSERT_EQ(Run("generate --console --batch " + Batch(1)).status, 0);
  // An older settings file comes back, then the counter is lost altogether.
  std::filesystem::copy_file(saved, settings, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run("generate --console --batch " + Batch(2)).status, 0);
  CTWSettFile().DelTWSetting("InterchageControlNoIndex");
  ASSERT_EQ(Run("generate --console --batch " + Batch(3)).status, 0);

  EXPECT_EQ(QueueProblems(), "");
  std::vector<std::string> numbers;
  for (database::Recordset rows = Db().OpenRecordset(
           "SELECT Body FROM Message UNION ALL SELECT Body FROM Outbox ORDER BY 1");
       !rows.IsEOF(); rows.MoveNext())
    numbers.push_back(ControlNumberOf(rows.Field("Body")));
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"000000001", "000000002", "000000003", "000000004",
                                               "000000005"}));
}

// Runs generate, which must fail for a full disk in lines naming it, and leave
// nothing queued.
void Installation::ExpectAFullDisk(const std::string& shell) const {
  const ProgramRun run = Run("generate --all-ready --console", shell);
  EXPECT_NE(run.status, 0) << run.output;
  // Each batch fails on its own line, naming the full disk.
  std::size_t failures = 0;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("halcyralink:", 0) != 0 || !Contains(line, ") failed: ")) continue;
    ++failures;
    EXPECT_TRUE(Contains(line, "The disk is full")) << line;
  }
  EXPECT_GT(failures, 0u) << run.output;
  EXPECT_FALSE(Contains(run.output, "roll")) << run.output;
  EXPECT_FALSE(Contains(run.output, "no transaction")) << run.output;
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(Waiting(), 0);
}

TEST_F(Installation, AFileSizeLimitIsReportedAsAFullDiskAndWritesNothing) {
  Create(60, 20);
  // Files may grow to 48 KiB: enough to read (the WAL index takes 32 KiB) and for the
  // settings file, not for queueing an interchange of twenty claims.
  ExpectAFullDisk("trap '' XFSZ; ulimit -f 96;");

  // With room again everything is generated, each batch once.
  const ProgramRun again = Run("generate --all-ready --console");
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(Waiting(), 3);
  EXPECT_EQ(QueueProblems(), "");
}

TEST_F(Installation, AFullFileSystemIsReportedAndWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  Create(60, 20);
  // The database alone on a file system with 48 KiB to spare.
  TempFolder disk;
  const auto size = std::filesystem::file_size(database) + 48 * 1024;
  if (std::system(("mount -t tmpfs -o size=" + std::to_string(size) + " tmpfs '" + disk.path() +
                   "' 2>/dev/null")
                      .c_str()) != 0)
    GTEST_SKIP() << "tmpfs cannot be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { (void)std::system(("umount '" + path + "'").c_str()); }
  } unmount{disk.path()};
  std::filesystem::copy_file(database, disk.File("claims.db"));
  database = disk.File("claims.db");
  CTWSettFile().SetTWSetting("ConnectionString", demodata::ConnectionStringFor(database));
  ExpectAFullDisk();
}

TEST_F(Installation, KilledAtAnyStepLeavesEveryBatchQueuedOnceOrReady) {
  Create(24, 2);
  // Each run generates one batch and is killed during the second, at the step named.
  const char* const steps[] = {"generate-locked", "control-number-taken", "generate-built",
                               "generate-before-commit", "generate-queued"};
  long waiting = 0;
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    const ProgramRun run = Run("generate --all-ready --console",
                               std::string("export HALCYRA_STOP_AT='") + step + "#2';");
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
        << run.status << " " << run.output;
    const long expected = waiting + (std::string(step) == "generate-queued" ? 2 : 1);
    EXPECT_EQ(Waiting(), expected);
    EXPECT_EQ(Queued(), expected);
    EXPECT_EQ(QueueProblems(), "");
    waiting = Waiting();
  }
  const ProgramRun rest = Run("generate --all-ready --console");
  EXPECT_EQ(rest.status, 0) << rest.output;
  EXPECT_EQ(Waiting(), static_cast<long>(summary.batch_ids.size()));
  EXPECT_EQ(QueueProblems(), "");
}
