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

#include "DemoInstallation.h"
#include "RunProgram.h"
#include "demodata/ClaimsSchema.h"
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
class Installation : public ::testing::Test, protected DemoInstallation {
 protected:
  void Create(int claims, int claims_per_batch) {
    Generate({.seed = 13, .claims = claims, .claims_per_batch = claims_per_batch});
    CTWSettFile().SetTWSetting("sUserName", "practice1");
  }

  // The front end's command line in this installation; `shell` runs first (exports,
  // limits), and the program replaces the shell so its own status is reported.
  std::string Command(const std::string& arguments, const std::string& shell = {}) const {
    return shell + " exec " + HALCYRALINK_PROGRAM + " --home " + Quoted(home.path()) + " " +
           arguments + " </dev/null";
  }
  ProgramRun Run(const std::string& arguments, const std::string& shell = {}) const {
    return Started(Command(arguments, shell)).Finish();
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

namespace {

// Copies the row of `table` whose `key` is `from` (a value or a query) as row `to`,
// with `changes` ("LastName = '...'") applied.
std::string CopyRow(const std::string& table, const std::string& key, const std::string& from,
                    long to, const std::string& changes = {}) {
  return "CREATE TEMP TABLE copied AS SELECT * FROM " + table + " WHERE " + key + " = (" + from +
         "); UPDATE copied SET " + key + " = " + std::to_string(to) +
         (changes.empty() ? "" : ", " + changes) + "; INSERT INTO " + table +
         " SELECT * FROM copied; DROP TABLE copied;";
}

// A member of claim `claim`'s own, copied from its insured with its member numbers.
std::string OwnMember(long claim, long id, const std::string& changes = {}) {
  const std::string insured =
      "SELECT InsuredID FROM Claims WHERE ClaimID = " + std::to_string(claim);
  return CopyRow("Members", "MemberID", insured, id, changes) +
         "INSERT INTO MemberNoXPayers SELECT " + std::to_string(id) +
         ", PayerID, MemberNo, GroupNo, GroupName, InsuranceTypeCode FROM MemberNoXPayers "
         "WHERE MemberID = (" +
         insured + ");";
}

}  // namespace

// A claim whose loop the builder could only write without its name (a name of no
// character X12 carries: non-Latin letters, delimiters, blanks) or whose demographic
// segment lacks its birth date fails its batch: the failure names the batch, the
// claim and what it lacks, and the batch stays ready with nothing queued.
TEST_F(Installation, ClaimsTheBuilderCannotWriteWholeFailTheirBatchesNamed) {
  Create(10, 1);
  ASSERT_EQ(summary.batch_ids.size(), 10u);
  const auto claim = [](long c) { return " WHERE ClaimID = " + std::to_string(c); };
  const auto self = [&](long c, long member) {
    return "UPDATE Claims SET InsuredID = " + std::to_string(member) +
           ", PatientID = " + std::to_string(member) + ", InsuredPatientRelation = '18'" +
           claim(c) + ";";
  };
  const auto dependent = [&](long c, long insured, long patient) {
    return "UPDATE Claims SET InsuredID = " + std::to_string(insured) +
           ", PatientID = " + std::to_string(patient) + ", InsuredPatientRelation = '19'" +
           claim(c) + ";";
  };
  // The claim's billing provider's enrolment with another payer.
  const auto other_payer = [&](long c) {
    const std::string payer_info = "(SELECT PayerID FROM Claims" + claim(c) + ")";
    return "(SELECT MIN(PayerInfoID) FROM PayerInfo WHERE ProviderID = (SELECT ProviderID FROM "
           "PayerInfo WHERE PayerInfoID = " +
           payer_info +
           ") AND PayerID <> (SELECT PayerID FROM "
           "PayerInfo WHERE PayerInfoID = " +
           payer_info + "))";
  };
  const struct {
    long claim;
    std::string setup;
    const char* named;
  } cases[] = {
      {1, OwnMember(1, 9001, "LastName = '王'") + self(1, 9001),
       "the subscriber's last name (InsuredLastName) has no character X12 can carry"},
      {2, OwnMember(2, 9002, "BirthDate = NULL") + self(2, 9002),
       "the subscriber's birth date (InsuredBirthDate; the subscriber is the patient) is missing"},
      {3, OwnMember(3, 9003) + OwnMember(3, 9103, "LastName = '*:~'") + dependent(3, 9003, 9103),
       "the patient's last name (PatientLastName) has no character X12 can carry"},
      {4, OwnMember(4, 9004) + OwnMember(4, 9104, "BirthDate = NULL") + dependent(4, 9004, 9104),
       "the patient's birth date (PatientBirthDate) is missing"},
      {5,
       OwnMember(5, 9005) + OwnMember(5, 9105, "LastName = '   '") + self(5, 9005) +
           "DELETE FROM MemberNoXPayers WHERE MemberID = 9105; "
           "INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, InsuranceTypeCode) "
           "SELECT 9105, PayerID, 'OS9105', 'C1' FROM PayerInfo WHERE PayerInfoID = " +
           other_payer(5) + "; UPDATE Claims SET SecondaryPayerID = " + other_payer(5) +
           ", SecondaryInsuredID = 9105, PriPayerIDResp = 1, SecPayerIDResp = 2" + claim(5) + ";",
       "the other subscriber's last name"},
      {6,
       CopyRow("MasterProviders", "ProviderID", "7", 9006, "LastName = '王'") +
           "UPDATE Claims SET ReferringProviderID = 9006" + claim(6) + ";",
       "the referring provider's last name (MasterProviders LastName of provider 9006)"},
      {7,
       CopyRow("MasterProviders", "ProviderID", "5", 9007, "LastName = '*:~'") +
           "UPDATE Claims SET RenderingProviderID = 9007" + claim(7) + ";",
       "the rendering provider's last name (RenProvLastName)"},
      {8,
       CopyRow("MasterProviders", "ProviderID", "10", 9008, "LastName = '  '") +
           "UPDATE ClaimsDetails SET OrderingProviderID = 9008" + claim(8) +
           " AND LineID = (SELECT MIN(LineID) FROM ClaimsDetails" + claim(8) + ");",
       "line 1: the ordering provider's last name (MasterProviders LastName of provider 9008)"},
  };
  for (const auto& c : cases) Db().ExecuteScript(c.setup);

  const ProgramRun run = Run("generate --all-ready --console");
  EXPECT_NE(run.status, 0) << run.output;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const std::string batch = Batch(static_cast<std::size_t>(c.claim - 1));
    const std::string failed = "(ID " + batch + ") failed: Inconsistent batch: ";
    const auto at = run.output.find(failed);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_TRUE(Contains(line, "(claim " + std::to_string(c.claim) + " (")) << line;
    EXPECT_TRUE(Contains(line, c.named)) << line;
    EXPECT_EQ(Scalar("SELECT Status FROM ClaimBatches WHERE BatchID = " + batch), "S");
  }
  // Only the two sound batches are queued.
  EXPECT_TRUE(Contains(run.output, "queued 2 of 10 batch(es)")) << run.output;
  EXPECT_EQ(Queued(), 2);
  EXPECT_EQ(QueueProblems(), "");
}
