// halcyralink receive-files against the simulated clearinghouse.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TransferFixture.h"

using namespace transfer_test;

namespace {

struct ReceiveCommandFixture : TransferFixture {
  std::string inbound = home.File("x12-in");
  std::string at_home = "--home '" + home.path() + "' ";

  ReceiveCommandFixture() {
    std::filesystem::create_directories(inbound);
    WriteFolders({{"X12",
                   {{"InputPath", inbound},
                    {"Standard", "1"},
                    {"RecNameAtt", "@TransactionID_@InterchangeID.TXT"}}}});
  }
};

}  // namespace

TEST_F(ReceiveCommandFixture, ReceiveFilesPrintsOneLinePerSavedFile) {
  sim.PutMessage(kUser, Envelope997("000000001"));
  sim.PutMessage(kUser, Envelope997("000000002"));
  ProgramRun run = RunProgram(at_home + "receive-files --progress");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.out, "saved  " + inbound + "/997_000000001.TXT (X12 Interchange)\nsaved  " +
                         inbound + "/997_000000002.TXT (X12 Interchange)\n");
  EXPECT_NE(run.err.find("message list: 2 message(s)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("received 2 file(s)"), std::string::npos) << run.err;
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());

  sim.SetFaults({{"Status", "500"}});
  ProgramRun failed = RunProgram(at_home + "receive-files --verbose");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("receive-files failed: the clearinghouse at " + sim.Host() +
                            " answered with an error (HTTP 500)"),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("text: Error Connecting to Server!"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.output.find(kPassword), std::string::npos);
}

// Killed after placing the file and before listing it for acknowledgement: the next
// run acknowledges it without saving it again.
TEST_F(ReceiveCommandFixture, AKilledRunIsFinishedByTheNext) {
  sim.PutMessage(kUser, Envelope997("000000003"));
  ProgramRun killed =
      RunProgram(at_home + "receive-files", {}, {{"HALCYRA_STOP_AT", "receive-placed"}});
  EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.output;
  ProgramRun next = RunProgram(at_home + "receive-files");
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(next.out, "");
  EXPECT_TRUE(Exists(inbound + "/997_000000003.TXT"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inbound),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
}
