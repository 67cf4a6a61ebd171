#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DemoInstallation.h"
#include "PlantedFaults.h"
#include "PlantedFaults5010.h"
#include "PlantedFaultsAcknowledgements.h"
#include "RunProgram.h"
#include "demodata/DemoSettings.h"
#include "settings/CTWSettFile.h"

using halcyra::demodata::DemoDataOptions;
using halcyra::demodata::DemoDataSummary;
using halcyra::demodata::GenerateDemoDatabase;
using halcyra::demodata::WriteInstallationSettings;
using halcyra::settings::CTWSettFile;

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

// Each fault a payer's front end rejects, planted alone into a sound interchange:
// one line naming the file, the claim, loop, segment and element, and exit status 1.
TEST_F(ValidateCommand, EachFaultAFrontEndRejectsIsOneLineAndFails) {
  const std::string sound = home.File("sound.x12");
  std::ofstream(sound) << halcyra::testing::SoundInterchange();
  const ProgramRun passes = Run(Quoted(sound));
  EXPECT_EQ(passes.status, 0) << passes.output;
  for (const halcyra::testing::PlantedFault& fault : halcyra::testing::FrontEndFaults()) {
    SCOPED_TRACE(fault.family);
    const std::string file = home.File("planted.x12");
    std::ofstream(file) << halcyra::testing::Planted(fault);
    const ProgramRun run = Run(Quoted(file));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.out.find(file + ": " + fault.reported), std::string::npos) << run.output;
    EXPECT_NE(run.err.find("1 problem(s) in 1 interchange(s)"), std::string::npos) << run.err;
  }
}

// The same for an 005010X222A1 interchange and the faults a payer refuses in it.
TEST_F(ValidateCommand, Each005010FaultIsOneLineAndFails) {
  const std::string sound = home.File("sound5010.x12");
  std::ofstream(sound) << halcyra::testing::SoundInterchange5010();
  const ProgramRun passes = Run(Quoted(sound));
  EXPECT_EQ(passes.status, 0) << passes.output;
  for (const halcyra::testing::PlantedFault& fault : halcyra::testing::Faults5010()) {
    SCOPED_TRACE(fault.family);
    const std::string file = home.File("planted5010.x12");
    std::ofstream(file) << halcyra::testing::Planted(fault,
                                                     halcyra::testing::SoundInterchange5010());
    const ProgramRun run = Run(Quoted(file));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.out.find(file + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.out.find(fault.reported), std::string::npos) << run.output;
    EXPECT_NE(run.err.find(std::to_string(fault.lines) + " problem(s) in 1 interchange(s)"),
              std::string::npos)
        << run.err;
  }
}

// The demo databases, as create-database makes them by default and as the demo makes
// them with --rejections: the only problems are the totals planted wrong.
TEST_F(ValidateCommand, DemoDatabasesShowOnlyTheirPlantedWrongTotals) {
  const struct {
    int claims;
    int per_batch;
    bool rejections;
    std::size_t wrong_totals;  // every 25th claim from the fifth
  } cases[] = {{100, 25, false, 0}, {100, 25, true, 4}, {60, 10, true, 3}};
  for (const auto& c : cases) {
    for (const std::uint64_t seed : {1u, 7u}) {
      SCOPED_TRACE(std::to_string(c.claims) + " claims, seed " + std::to_string(seed) +
                   (c.rejections ? ", rejections" : ""));
      DemoDataOptions options;
      options.seed = seed;
      options.claims = c.claims;
      options.claims_per_batch = c.per_batch;
      options.rejections = c.rejections;
      const std::string path =
          home.File("demo-" + std::to_string(seed) + "-" + std::to_string(c.claims) +
                    (c.rejections ? "r" : "") + ".db");
      const DemoDataSummary made = GenerateDemoDatabase(path, options);
      CTWSettFile settings;
      WriteInstallationSettings(settings, path, made);
      const ProgramRun run = Run("--all-ready");
      EXPECT_EQ(run.status, c.wrong_totals == 0 ? 0 : 1) << run.output;
      std::size_t lines = 0;
      for (std::size_t at = 0; (at = run.out.find('\n', at)) != std::string::npos; ++at) ++lines;
      EXPECT_EQ(lines, c.wrong_totals) << run.out;
      for (std::size_t at = 0; (at = run.out.find("batch ", at)) != std::string::npos; ++at) {
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_NE(line.find(", CLM02: is "), std::string::npos) << line;
        EXPECT_NE(line.find("but the lines' charges (SV102) add up to"), std::string::npos) << line;
        at = run.out.find('\n', at);
        if (at == std::string::npos) break;
      }
    }
  }
}

// A received 999 or 277CA checked by the 837's command: the person is told which guide
// was applied, the golden ones pass, and a planted fault is one line and fails.
TEST_F(ValidateCommand, ChecksAcknowledgementsAgainstTheirGuides) {
  const std::string golden = std::string(HALCYRA_X12_GOLDEN_DIR) + "/";
  const ProgramRun passes = Run(Quoted(golden + "acknowledgement999.x12"));
  EXPECT_EQ(passes.status, 0) << passes.output;
  EXPECT_NE(passes.err.find("acknowledgement999.x12: checked against the 999 Implementation "
                            "Acknowledgment guide 005010X231A1"),
            std::string::npos)
      << passes.err;
  const std::string file = home.File("planted277.x12");
  const halcyra::testing::PlantedFault fault = halcyra::testing::Faults277CA().back();
  std::ifstream in(golden + "acknowledgement277ca.x12");
  std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(file) << halcyra::testing::Planted(fault, sound);
  const ProgramRun run = Run(Quoted(file));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.err.find("checked against the 277CA Claim Acknowledgment guide 005010X214"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find(file + ": " + fault.reported), std::string::npos) << run.output;
  EXPECT_NE(run.err.find("1 problem(s) in 1 interchange(s)"), std::string::npos) << run.err;
}
