#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <array>
#include <string>

#include "DemoInstallation.h"
#include "RunProgram.h"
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
