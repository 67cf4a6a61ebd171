// A scripted session of the front end, as the demo runs it, against the real program.
#include <gtest/gtest.h>
#include <stdio.h>

#include <array>
#include <string>

#include "RunProgram.h"
#include "TempFolder.h"
#include "platform/FileIo.h"

namespace {

ProgramRun RunFrontEnd(const TempFolder& home, const std::string& arguments,
                       const std::string& input = {}) {
  return RunProgram("--home '" + home.path() + "' " + arguments, input);
}

}  // namespace

TEST(FrontEndSession, CreateConfigureGenerateAndShowTheOutbox) {
  TempFolder home;
  ProgramRun run = RunFrontEnd(home, "create-database --database '" + home.File("claims.db") +
                                         "' --claims 9 --claims-per-batch 3");
  ASSERT_EQ(run.status, 0) << run.output;

  run = RunFrontEnd(home, "configure --server 127.0.0.1:9 --user practice1 --password-stdin",
                    "Secret$99\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(halcyra::platform::ReadFileBytes(home.File("Settings.tws")).find("Secret$99"),
            std::string::npos)
      << "the password is not stored in plain text";

  run = RunFrontEnd(home, "generate --all-ready --console");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Preparing Batch: 3 / 3"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("queued 3 batch(es)"), std::string::npos);

  run = RunFrontEnd(home, "batches");
  EXPECT_NE(run.output.find("B'0003        W       3       000000003"), std::string::npos)
      << run.output;

  run = RunFrontEnd(home, "outbox");
  EXPECT_NE(run.output.find("3 document(s) queued"), std::string::npos) << run.output;
  run = RunFrontEnd(home, "outbox --show 1 --x12");
  EXPECT_EQ(run.output.rfind("ISA*00*", 0), 0u) << run.output;

  // Nothing is left to generate: a second run queues nothing.
  run = RunFrontEnd(home, "generate --all-ready --console");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("no batch to generate"), std::string::npos) << run.output;
}

TEST(FrontEndSession, BadInputExitsNonZeroWithOneLine) {
  TempFolder home;
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"generate --console", "name batches with --batch, or use --all-ready"},
      {"batches", "Setting not found: ConnectionString"},
      {"no-such-command", "not expected: no-such-command"},
      {"", "name a command"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunFrontEnd(home, c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}
