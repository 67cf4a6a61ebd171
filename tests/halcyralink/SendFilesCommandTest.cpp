// halcyralink send-files against the simulated clearinghouse.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TransferFixture.h"

using namespace transfer_test;

TEST_F(TransferFixture, SendFilesCommandReportsEachFile) {
  Write(x12_out + "/a b.x12", X12Text());
  Write(text_out + "/rows.txt", TextRows(3000));
  const std::string at_home = "--home '" + home.path() + "' ";

  ProgramRun only_text = RunProgram(at_home + "send-files --document TEXT --progress");
  EXPECT_EQ(only_text.status, 0) << only_text.output;
  EXPECT_NE(only_text.output.find("sent   rows.txt (306000 bytes)"), std::string::npos)
      << only_text.output;
  EXPECT_NE(only_text.output.find("part 2 of 2"), std::string::npos);
  EXPECT_NE(only_text.output.find("1 file(s) sent"), std::string::npos);
  EXPECT_TRUE(Exists(x12_out + "/a b.x12"));

  // The file's result on standard output; why, on one line, then (--verbose) the
  // component's own text and source.
  sim.SetFaults({{"Status", "500"}});
  ProgramRun failed = RunProgram(at_home + "send-files --verbose");
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.out.find("FAILED a b.x12\n"), std::string::npos) << failed.output;
  EXPECT_EQ(failed.err.rfind("halcyralink: send-files failed: the clearinghouse at " + sim.Host() +
                                 " answered with an error (HTTP 500); ",
                             0),
            0u)
      << failed.err;
  EXPECT_NE(failed.err.find("text: Error Connecting to Server. Error: "), std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("->SendFiles"), std::string::npos);
  EXPECT_EQ(failed.output.find(kPassword), std::string::npos);
  EXPECT_TRUE(Exists(x12_out + "/a b.x12"));

  sim.ClearFaults();
  ProgramRun all = RunProgram(at_home + "send-files");
  EXPECT_EQ(all.status, 0) << all.output;
  EXPECT_NE(all.output.find("sent   a b.x12"), std::string::npos);
  EXPECT_EQ(sim.ReceivedFiles().size(), 2u);
}
