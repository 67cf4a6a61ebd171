#pragma once

// An installation set up as an integrator does it on a server without a display: with
// `create-database`, `configure` and `folders` only (no window, no hand-written XML),
// against a simulated clearinghouse. Link HalcyraTestSimulator; for programs made
// with halcyralink_test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PracticeSimulator.h"
#include "RunProgram.h"
#include "TempFolder.h"

// A small X12 interchange, as a practice's other programs leave them in an outbound
// folder.
inline std::string SampleInterchange(const std::string& control = "000000101") {
  return "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*RECEIVER       *260105*1403*U*"
         "00401*" +
         control +
         "*0*T*:~GS*HC*SUBMITTER*RECEIVER*20260105*1403*1*X*004010X098A1~ST*837*0001~SE*2*0001~"
         "GE*1*1~IEA*1*" +
         control + "~";
}

struct CommandLineInstallation {
  PracticeSimulator sim{{.claim_results = true}};
  TempFolder home;
  std::string inbound = home.File("x12-in");
  std::string outbound = home.File("x12-out");
  std::string history = home.File("x12-sent");

  // The program on this installation, without a display, trusting its simulator
  // (whichever other installation a test holds).
  ProgramRun Run(const std::string& arguments, const std::string& input = {},
                 EnvChanges env = {}) const {
    env.insert(env.begin(), {"HALCYRA_BROKER_CAFILE", sim.CertFile()});
    return RunProgram("--home " + Quoted(home.path()) + " " + arguments, input, Headless(env));
  }

  // A claims database of demo claims (some rejected, one claim number billed twice).
  void CreateDatabase(int claims = 12, int per_batch = 4) const {
    ProgramRun run = Run("create-database --rejections --seed 7 --database " +
                         Quoted(home.File("claims.db")) + " --claims " + std::to_string(claims) +
                         " --claims-per-batch " + std::to_string(per_batch));
    ASSERT_EQ(run.status, 0) << run.output;
  }

  void Configure(const std::string& server, const std::string& password) const {
    ProgramRun run =
        Run("configure --server " + server + " --user " + kUser + " --password-stdin",
            password + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
  }

  // The clearinghouse's document list, and the X12 document's folders.
  void SetFolders() const {
    for (const std::string& folder : {inbound, outbound, history})
      std::filesystem::create_directories(folder);
    ProgramRun run = Run("folders --refresh");
    ASSERT_EQ(run.status, 0) << run.output;
    run = Run("folders --document X12 --inbound " + Quoted(inbound) + " --outbound " +
              Quoted(outbound) + " --history " + Quoted(history));
    ASSERT_EQ(run.status, 0) << run.output;
  }

  // All of it, with the simulator's account.
  void SetUpFully() {
    ASSERT_NO_FATAL_FAILURE(CreateDatabase());
    ASSERT_NO_FATAL_FAILURE(Configure(sim.Host(), kPassword));
    ASSERT_NO_FATAL_FAILURE(SetFolders());
  }
};
