#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <array>
#include <string>

#include "DemoInstallation.h"
#include "RunProgram.h"
#include "demodata/ClaimsSchema.h"
#include "settings/CTWSettFile.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::settings;

namespace {

// An installation folder with a settings file and a generated database of 6 claims
// in 2 batches.
class ShowBatchCommand : public ::testing::Test, protected DemoInstallation {
 protected:
  ShowBatchCommand() : DemoInstallation({.claims = 6, .claims_per_batch = 3}) {
    CTWSettFile().SetTWSetting("InterchageControlNoIndex", "17");
  }

  std::string StoredCounter() {
    CTWSettFile settings;
    return settings.GetTWSetting("InterchageControlNoIndex");
  }
};

}  // namespace

TEST_F(ShowBatchCommand, PrintsX12WithoutQueueingOrTakingTheNumber) {
  const std::string batch = std::to_string(summary.batch_ids.at(1));
  const ProgramRun run = RunInHome(home.path(), "show-batch --batch " + batch + " --x12");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("ISA*00*", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("*000000017*1*P*:~\n"), std::string::npos);
  EXPECT_NE(run.output.find("\nGE*3*17~\nIEA*1*000000017~\n"), std::string::npos);
  EXPECT_EQ(StoredCounter(), "17");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Claims WHERE Status <> 'S'"), "0");
}

TEST_F(ShowBatchCommand, PrintsTheSegmentDocumentOfAnotherDatabase) {
  // --database overrides the ConnectionString setting.
  const std::string other = home.File("other.db");
  const auto other_summary =
      GenerateDemoDatabase(other, {.seed = 99, .claims = 2, .claims_per_batch = 2});
  const ProgramRun run =
      RunInHome(home.path(), "show-batch --database " + Quoted(other) + " --batch " +
                                 std::to_string(other_summary.batch_ids.at(0)));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("<DATA UserName=\"HALCYRALINK\"", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("<GE GE00=\"GE\" GE01=\"2\""), std::string::npos);
}

TEST_F(ShowBatchCommand, ReportsAnInconsistentBatch) {
  Db().Execute("DELETE FROM MemberNoXPayers");
  const ProgramRun run =
      RunInHome(home.path(), "show-batch --batch " + std::to_string(summary.batch_ids.at(0)));
  EXPECT_EQ(run.status, 1);
  // Each claim that does not join, and what it lacks, on one line.
  EXPECT_NE(run.err.find("halcyralink: Inconsistent batch " +
                         std::to_string(summary.batch_ids.at(0)) + ": claim "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(": no member number of the patient with the payer (MemberNoXPayers), "
                         "no member number of the insured with the payer (MemberNoXPayers); "
                         "claim "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// A demo installation made for 5010 keeps the guide in its settings, and show-batch
// builds in it; a claim 5010 cannot carry is named, not shown half-filled.
TEST(ShowBatch5010, ADemoInstallationFor5010BillsIn5010) {
  InstallationHome home;
  const std::string database = home.File("claims.db");
  ProgramRun run = RunInHome(home.path(),
                             "create-database --x12-version 5010 --claims 4 "
                             "--claims-per-batch 4 --rejections --database " +
                                 Quoted(database));
  ASSERT_EQ(run.status, 0) << run.output << run.err;
  {
    CTWSettFile settings;
    EXPECT_EQ(settings.GetTWSetting("X12Version"), "5010");
  }
  run = RunInHome(home.path(), "show-batch --batch 1 --x12");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.output.find("*^*00501*"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nST*837*0001*005010X222A1~\n"), std::string::npos);

  {
    database::Connection db(ConnectionStringFor(database));
    db.Execute("UPDATE MasterProviders SET AddressLine1 = 'PO Box 9'");
  }
  run = RunInHome(home.path(), "show-batch --batch 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("halcyralink: Inconsistent batch 1: claim 1 (HL001-000001): the billing "
                         "provider's street address (MasterProviders AddressLine1) is missing or "
                         "a post office box: 'PO Box 9'"),
            std::string::npos)
      << run.err;
}
