// halcyralink send-files against the simulated clearinghouse.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TransferFixture.h"

using namespace transfer_test;

TEST_F(TransferFixture, SendFilesCommandReportsEachFile) {
  Write(x12_out + "/a b.x12", X12Text());
  Write(text_out + "/rows.txt", TextRows(3000));
  const std::string at_home = "--home '" + home.path() + "' ";

  ProgramRun only_text = RunProgram(at_home + "send-files --document TEXT");
  EXPECT_EQ(only_text.status, 0) << only_text.output;
  EXPECT_NE(only_text.output.find("sent   rows.txt (306000 bytes)"), std::string::npos)
      << only_text.output;
  EXPECT_NE(only_text.output.find("part 2 of 2"), std::string::npos);
  EXPECT_NE(only_text.output.find("1 file(s) sent"), std::string::npos);
  EXPECT_TRUE(Exists(x12_out + "/a b.x12"));

  sim.SetFaults({{"Status", "500"}});
  ProgramRun failed = RunProgram(at_home + "send-files");
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.output.find("FAILED a b.x12: Error Connecting to Server. Error: "),
            std::string::npos)
      << failed.output;
  EXPECT_NE(failed.output.find("->SendFiles"), std::string::npos);
  EXPECT_EQ(failed.output.find(kPassword), std::string::npos);
  EXPECT_TRUE(Exists(x12_out + "/a b.x12"));

  sim.ClearFaults();
  ProgramRun all = RunProgram(at_home + "send-files");
  EXPECT_EQ(all.status, 0) << all.output;
  EXPECT_NE(all.output.find("sent   a b.x12"), std::string::npos);
  EXPECT_EQ(sim.ReceivedFiles().size(), 2u);
}
