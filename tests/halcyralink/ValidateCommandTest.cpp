#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DemoInstallation.h"
#include "RunProgram.h"

namespace {

// An installation with a generated database of 40 claims in 2 batches.
class ValidateCommand : public ::testing::Test, protected DemoInstallation {
 protected:
  ValidateCommand() : DemoInstallation({.claims = 40, .claims_per_batch = 20}) {}

  ProgramRun Run(const std::string& words) { return RunInHome(home.path(), "validate " + words); }
};

}  // namespace

TEST_F(ValidateCommand, DemoBatchesPassAndABrokenFileFails) {
  const ProgramRun ready = Run("--all-ready");
  EXPECT_EQ(ready.status, 0) << ready.output;
  EXPECT_NE(ready.output.find("0 problem(s) in 2 interchange(s)"), std::string::npos)
      << ready.output;

  // The same batch as X12 text, with its claim charge changed: the problem line names
  // the file, claim, loop, segment and element, and the exit status says failed.
  const ProgramRun shown =
      RunInHome(home.path(), "show-batch --x12 --batch " + std::to_string(summary.batch_ids.at(0)));
  ASSERT_EQ(shown.status, 0) << shown.output;
  std::string text = shown.out;
  const auto clm = text.find("\nCLM*");
  ASSERT_NE(clm, std::string::npos);
  const auto charge = text.find('*', clm + 5) + 1;
  text.replace(charge, text.find('*', charge) - charge, "1X");
  const std::string file = home.File("broken.x12");
  std::ofstream(file) << text;
  const ProgramRun broken = Run(Quoted(file));
  EXPECT_EQ(broken.status, 1) << broken.output;
  EXPECT_NE(broken.output.find(file + ": claim "), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find(", loop 2300, CLM ("), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("CLM02: '1X' is not a number"), std::string::npos) << broken.output;
}

TEST_F(ValidateCommand, UsageAndMissingSources) {
  EXPECT_EQ(Run("").status, 2);
  EXPECT_EQ(Run("--all-ready --outbox 1").status, 2);
  const ProgramRun missing = Run("--outbox 99");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("no outbox document 99"), std::string::npos) << missing.output;
}
