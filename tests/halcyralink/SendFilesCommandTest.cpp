// halcyralink send-files against the simulated clearinghouse.
#include <gtest/gtest.h>

#include <map>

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

// send-files killed at each step of sending two files (the first in two parts): the
// next run finishes what the first had started (archived, reported), posting at most
// a journaled last part again, never a file, so the clearinghouse holds each file
// once, whole; a file killed before its journal entry is sent afresh, whole.
TEST_F(TransferFixture, AKillAtEveryStepOfSendingLeavesEachFileSentOnce) {
  const std::string at_home = "--home '" + home.path() + "' ";
  const std::string first_text = TextRows(3000);  // two parts
  const std::string second_text = TextRows(500);
  const struct {
    const char* point;
    std::size_t posts_after;  // parts the next run posts
    bool resumed;             // the next run finishes what the killed one journaled
  } cases[] = {
      {"send-part-posted#1", 3, false}, {"send-journaled#1", 2, true},
      {"send-part-posted#2", 2, true},  {"send-last-posted#1", 2, true},
      {"send-archived#1", 1, true},     {"send-journaled#2", 1, true},
      {"send-last-posted#2", 1, true},  {"send-archived#2", 0, true},
  };
  int run_number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    const std::string prefix = "k" + std::to_string(++run_number) + "-";
    const std::map<std::string, std::string> files = {{prefix + "a.txt", first_text},
                                                      {prefix + "b.txt", second_text}};
    for (const auto& [name, text] : files) Write(text_out + "/" + name, text);
    ProgramRun killed =
        RunProgram(at_home + "send-files --document TEXT", {}, {{"HALCYRA_STOP_AT", c.point}});
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.output;

    sim.ClearReceived();
    ProgramRun next = RunProgram(at_home + "send-files --document TEXT");
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.output.find("earlier run") != std::string::npos, c.resumed) << next.output;
    EXPECT_EQ(sim.Received("/qvlhipaaeng/QvlMainRec.asp").size(), c.posts_after);
    EXPECT_FALSE(Exists(home.File("SendJournal.qvl")));
    for (const auto& [name, text] : files) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(Exists(text_out + "/" + name));
      EXPECT_NE((killed.out + next.out)
                    .find("sent   " + name + " (" + std::to_string(text.size()) + " bytes"),
                std::string::npos)
          << killed.out << next.out;
      long copies = 0;
      for (const auto& file : sim.ReceivedFiles())
        if (file.name == name && file.complete) {
          ++copies;
          EXPECT_EQ(sim.ReceivedFileContent(file.token), text);
        }
      EXPECT_EQ(copies, 1);
    }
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
