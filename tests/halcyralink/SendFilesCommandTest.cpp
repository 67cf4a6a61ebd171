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

// send-files killed at each step of sending its last file: the next run finishes that
// file (archived, reported) without posting it again, so the clearinghouse holds it
// once, whole, under its first token.
TEST_F(TransferFixture, AKilledSendIsFinishedByTheNextRunWithoutPostingAgain) {
  const std::string at_home = "--home '" + home.path() + "' ";
  const std::string text = TextRows(3000);
  for (const std::string point : {"send-journaled", "send-last-posted", "send-archived"}) {
    SCOPED_TRACE(point);
    const std::string name = point + ".txt";
    Write(text_out + "/" + name, text);
    ProgramRun killed =
        RunProgram(at_home + "send-files --document TEXT", {}, {{"HALCYRA_STOP_AT", point}});
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.output;

    sim.ClearReceived();
    ProgramRun next = RunProgram(at_home + "send-files --document TEXT");
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.out.find("sent   " + name + " (306000 bytes"), std::string::npos) << next.out;
    EXPECT_NE(next.output.find("earlier run"), std::string::npos) << next.output;
    // At most the last part again, never the file.
    EXPECT_EQ(sim.Received("/qvlhipaaeng/QvlMainRec.asp").size(),
              point == "send-archived" ? 0u : 1u);
    EXPECT_FALSE(Exists(text_out + "/" + name));
    EXPECT_FALSE(Exists(home.File("SendJournal.qvl")));
    long copies = 0;
    for (const auto& file : sim.ReceivedFiles())
      if (file.name == name) {
        ++copies;
        EXPECT_TRUE(file.complete);
        EXPECT_EQ(sim.ReceivedFileContent(file.token), text);
      }
    EXPECT_EQ(copies, 1);
  }
}

// Two send-files at once take turns: every file goes once, and neither fails on a
// file the other has archived.
TEST_F(TransferFixture, TwoSendFilesAtOnceSendEachFileOnce) {
  const std::string at_home = "--home '" + home.path() + "' ";
  for (int i = 0; i < 6; ++i)
    Write(text_out + "/file" + std::to_string(i) + ".txt", TextRows(2000));
  StartedProgram first(at_home + "send-files");
  StartedProgram second(at_home + "send-files");
  for (StartedProgram* run : {&first, &second}) {
    ProgramRun done = run->Wait();
    EXPECT_EQ(done.status, 0) << done.output;
  }
  const auto files = sim.ReceivedFiles();
  EXPECT_EQ(files.size(), 6u);
  for (const auto& file : files) EXPECT_TRUE(file.complete) << file.name;
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Exists(text_out + "/file" + std::to_string(i) + ".txt"));
}
