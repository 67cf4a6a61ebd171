// Sending outbound files to the simulated clearinghouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ErrorOf.h"
#include "TransferFixture.h"
#include "connector/envelope/QvlEnvelope.h"
#include "connector/mTransferText.h"

using namespace halcyra::platform;
using namespace halcyra::connector;
using namespace halcyra::connector::envelope;
using namespace transfer_test;

namespace {

// Page that receives each envelope part. PostedEnvelopes and the Received counts filter the
// simulator's log by this page, so posts to the formatted-body and directory-list pages are never
// counted with them.
constexpr const char* kMainRec = "/qvlhipaaeng/QvlMainRec.asp";

// Parses every body posted to kMainRec back into an envelope, in arrival order. Each body goes
// through RestoreCleanText first, so a body that was not cleaned the matching way fails the
// non-fatal LoadXML expectation.
std::vector<std::unique_ptr<QvlEnvelope>> PostedEnvelopes(SimulatorProcess& sim) {
  std::vector<std::unique_ptr<QvlEnvelope>> envelopes;
  for (const auto& request : sim.Received(kMainRec)) {
    auto envelope = std::make_unique<QvlEnvelope>();
    EXPECT_TRUE(envelope->LoadXML(mTransferText::RestoreCleanText(request.body)));
    envelopes.push_back(std::move(envelope));
  }
  return envelopes;
}

// The events, and the reason of a file that failed without ending the run.
struct FailureLog : EventLog {
  // Points at a string owned by the test and must be set before the handler is installed, because
  // OnSendFailed writes through it unchecked. Each failure overwrites the one before, so only the
  // last is kept.
  std::string* failure = nullptr;
  void OnSendFailed(const std::string& file, const std::string& reason) override {
    *failure = file + ": " + reason;
  }
};

}  // namespace

TEST_F(TransferFixture, SixThousandRowsTravelAsThreePartsUnderOneToken) {
  // Row n starts at n * 102 and holds 100 characters plus a two-byte break (see the substr check
  // below), so 6000 rows make 612000 bytes.
  const std::string text = TextRows(6000);
  Write(text_out + "/report.txt", text);

  CFileTransfer transfer;
  long count = 0;
  // SendFiles returns a nullable list of records for the sent files and sets count to how many
  // were sent.
  auto sent = transfer.SendFiles(count);
  ASSERT_TRUE(sent);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(sent->size(), 1u);
  EXPECT_TRUE(sent->front()->SentStatus());
  EXPECT_EQ(sent->front()->FileName(), "report.txt");
  // No history folder is configured for text files, so a sent file is deleted instead of archived.
  EXPECT_FALSE(Exists(text_out + "/report.txt")) << "no history folder: deleted";

  auto envelopes = PostedEnvelopes(sim);
  ASSERT_EQ(envelopes.size(), 3u);
  // A part carries at most 2560 rows: 6000 = 2560 + 2560 + 880.
  const long expected[] = {2560, 2560, 880};
  for (std::size_t i = 0; i < 3; ++i) {
    const QvlEnvelope& envelope = *envelopes[i];
    EXPECT_EQ(envelope.Body().Segments().Count(), expected[i]);
    EXPECT_EQ(envelope.GetProperty("PartNumber"), std::to_string(i + 1));
    EXPECT_EQ(envelope.GetProperty("PartTotal"), "3");
    EXPECT_EQ(envelope.GetProperty("MultiPart"), "True");
    // Every part reuses the first part's token, and the simulator joins the parts by that token.
    EXPECT_EQ(envelope.GetProperty("FileToken"), envelopes[0]->GetProperty("FileToken"));
    EXPECT_EQ(envelope.GetProperty("PlatformID"), "IP");
    EXPECT_EQ(envelope.GetProperty("ClientAppName"), "HALCYRALINK");
    EXPECT_EQ(envelope.Body().BodyRowDelimiter(), "2");
    // BodySize is the byte count of the whole file in every part, not the size of that part.
    EXPECT_EQ(envelope.Body().BodySize(), std::to_string(text.size()));
    EXPECT_EQ(envelope.Header().MsgDocID(), "5");
    EXPECT_EQ(envelope.Header().MsgUserName(), kUser);
  }
  // Segments are numbered from 1, so Item(880) is the last row of part 3. Row 5999 starts at 5999
  // * 102 and has 100 characters once its break is removed. A trailing empty segment would have
  // made the count above 881.
  EXPECT_EQ(envelopes[2]->Body().Segments().Item(880).SegmentText(), text.substr(5999 * 102, 100))
      << "no empty segment after the final delimiter";

  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].complete);
  EXPECT_EQ(files[0].parts, 3);
  EXPECT_EQ(sim.ReceivedFileContent(files[0].token), text) << "joined byte for byte";
}

TEST_F(TransferFixture, X12IsSplitAtItsTerminatorAndJoinedByteForByte) {
  const std::string x12 = X12Text();
  // Quotes, apostrophes, spaces and non-ASCII letters in the name must survive the post and the
  // archive path.
  Write(x12_out + "/claims 'batch' \"7\" ÑOÑO.x12", x12);
  // A file of the same name already in history must be replaced, not cause a failure or a renamed
  // copy.
  Write(x12_history + "/claims 'batch' \"7\" ÑOÑO.x12", "an older copy");

  CFileTransfer transfer;
  long count = 0;
  ASSERT_TRUE(transfer.SendFiles(count));
  EXPECT_EQ(ReadFileBytes(x12_history + "/claims 'batch' \"7\" ÑOÑO.x12"), x12)
      << "archived under its own name, replacing the older copy";

  auto envelopes = PostedEnvelopes(sim);
  ASSERT_EQ(envelopes.size(), 1u);
  const QvlEnvelope& envelope = *envelopes[0];
  // The row delimiter comes from the interchange header: the tilde plus the CRLF that follows it
  // in this text.
  EXPECT_EQ(envelope.Body().BodyRowDelimiter(), "~\r\n");
  ASSERT_EQ(envelope.Body().Segments().Count(), 7);
  // The ampersand and angle brackets must come through the XML envelope unchanged.
  EXPECT_EQ(envelope.Body().Segments().Item(4).SegmentText(),
            "NM1*85*2*SMITH & JONES <CLINIC>*****XX*1234567893");
  EXPECT_EQ(envelope.GetProperty("MultiPart"), "False");

  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "claims 'batch' \"7\" ÑOÑO.x12");
  EXPECT_EQ(sim.ReceivedFileContent(files[0].token), x12);
}

TEST_F(TransferFixture, InterchangeHeaderRules) {
  struct Case {
    std::string text;
    std::string terminator;  // "" when an error is expected
    std::int32_t error;
  } cases[] = {
      {X12Text(), "~\r\n", 0},
      {[] {
         // Removes every CR and LF, so the detected terminator is a bare "~".
         std::string t = X12Text();
         std::string out;
         for (char c : t)
           if (c != '\r' && c != '\n') out += c;
         return out;
       }(),
       "~", 0},
      {"GS*HC*NO*ISA~", "", kNoIsaSegment},
      {"isa" + X12Text().substr(3), "", kNoIsaSegment},
      {X12Text().substr(0, 105) + "A" + X12Text().substr(106), "", kInvalidSegmentSeparator},
      {X12Text().substr(0, 105), "", kInvalidSegmentSeparator},
  };
  CFileTransfer transfer;
  for (const Case& c : cases) {
    // One path is reused for every case, and each write replaces the previous content.
    Write(home.File("one.x12"), c.text);
    // Clearing the log lets the empty check below see only this case's posts.
    sim.ClearReceived();
    if (c.error == 0) {
      EXPECT_TRUE(transfer.SendFile(home.File("one.x12"), "2", 0));
      auto envelopes = PostedEnvelopes(sim);
      ASSERT_EQ(envelopes.size(), 1u);
      EXPECT_EQ(envelopes[0]->Body().BodyRowDelimiter(), c.terminator);
      // The first segment is the ISA, 105 characters without its terminator, whether the
      // terminator is "~\r\n" or "~".
      EXPECT_EQ(envelopes[0]->Body().Segments().Item(1).SegmentText().size(), 105u);
    } else {
      AutomationError error = ErrorOf([&] { transfer.SendFile(home.File("one.x12"), "2", 0); });
      EXPECT_EQ(error.number(), c.error) << c.text.substr(0, 20);
      // The source chain starts with the failing call and adds each caller after it, joined by
      // "->".
      EXPECT_EQ(error.source(), "QvlEnvelope.LoadText->LoadText->SendFile");
      // Header errors are raised before anything is posted.
      EXPECT_TRUE(sim.Received(kMainRec).empty());
    }
  }
  EXPECT_TRUE(Exists(home.File("one.x12"))) << "SendFile leaves the file where it is";
}

TEST_F(TransferFixture, OneRunSendsEveryFolderWithEventsAndControlNumbers) {
  Write(x12_out + "/a.x12", X12Text("000000201"));
  Write(x12_out + "/b.x12", X12Text("000000202"));
  Write(catalog_out + "/catalog.txt", TextRows(2));
  Write(text_out + "/last row without break.txt", "ONE\r\n\r\nTHREE");

  // EventLog keeps one line per event. The sequence below is Start, then Begin and End for each
  // folder, then Send, Part and Sent for each file, and finally Finish.
  auto log = std::make_shared<EventLog>();
  CFileTransfer transfer;
  transfer.SetEventHandler(log);
  long count = 0;
  auto sent = transfer.SendFiles(count);
  ASSERT_TRUE(sent);
  // Three files are sent. catalog.txt is not sent and stays where it is.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(log->lines, (std::vector<std::string>{
                            "Start 6", "Begin 2 X12 Interchange 2", "Send 1 a.x12", "Part 1/1",
                            "Sent 1 a.x12 True", "Send 2 b.x12", "Part 1/1", "Sent 2 b.x12 True",
                            "End 2 X12 Interchange 2", "Begin 5 Text report 1",
                            "Send 1 last row without break.txt", "Part 1/1",
                            "Sent 1 last row without break.txt True", "End 5 Text report 1",
                            "Begin 6 Formatted 0", "End 6 Formatted 0", "Finish 6 0"}))
      << "the catalog and the missing folder are skipped without events";
  EXPECT_TRUE(Exists(catalog_out + "/catalog.txt"));

  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 3u);
  // Control numbers have 15 characters and end in 1, 2 and 3 in send order.
  EXPECT_EQ(files[0].control_number.back(), '1');
  EXPECT_EQ(files[1].control_number.back(), '2');
  EXPECT_EQ(files[2].control_number.back(), '3');
  EXPECT_EQ(files[0].control_number.size(), 15u);
  EXPECT_EQ(sim.ReceivedFileContent(files[2].token), "ONE\r\n\r\nTHREE")
      << "a last row without a line break is sent, and joined without one";
  EXPECT_TRUE(Exists(x12_history + "/a.x12"));
  EXPECT_TRUE(Exists(x12_history + "/b.x12"));
}

TEST_F(TransferFixture, CancelAtEachEvent) {
  struct Case {
    std::string event;
    bool file_stays;
    std::size_t posts;
  } cases[] = {
      {"Start", true, 0}, {"Begin", true, 0}, {"Send", true, 0},
      {"Sent", false, 1},  // sent: archived, so the next run does not send it again
      {"End", false, 1},
  };
  for (const Case& c : cases) {
    Write(x12_out + "/a.x12", X12Text());
    sim.ClearReceived();
    auto log = std::make_shared<EventLog>();
    log->cancel_at = c.event;
    CFileTransfer transfer;
    transfer.SetEventHandler(log);
    long count = 0;
    // A canceled run returns an empty result instead of throwing.
    EXPECT_FALSE(transfer.SendFiles(count)) << c.event;
    EXPECT_EQ(Exists(x12_out + "/a.x12"), c.file_stays) << c.event;
    EXPECT_EQ(sim.Received(kMainRec).size(), c.posts) << c.event;
    // rfind(event, 0) is a prefix test, so the last logged line must be the event that canceled.
    EXPECT_NE(log->lines.back().rfind(c.event, 0), std::string::npos) << "nothing after the cancel";
  }
}

TEST_F(TransferFixture, ServerFaultsLeaveTheFileUnsent) {
  // Each map configures one kind of simulator fault for a run.
  const std::map<std::string, std::string> faults[] = {{{"Refuse", "1"}},
                                                       {{"Drop", "1"}},
                                                       {{"NotXml", "1"}},
                                                       {{"Status", "500"}},
                                                       {{"EC", "12"}, {"ED", "Account locked"}}};
  // The file is written only once, because every fault leaves it unsent for the next loop.
  Write(x12_out + "/a.x12", X12Text());
  for (const auto& fault : faults) {
    sim.SetFaults(fault);
    auto log = std::make_shared<EventLog>();
    CFileTransfer transfer;
    transfer.SetEventHandler(log);
    long count = 0;
    // The post failure is thrown, not returned, and ErrorOf captures it.
    AutomationError error = ErrorOf([&] { transfer.SendFiles(count); });
    EXPECT_EQ(error.number(), kFilePartPostFailed) << fault.begin()->first;
    EXPECT_EQ(error.source(), "CFileTransfer->SendFile->SendFiles");
    // The Sent event still fires, with False, before the error propagates.
    EXPECT_EQ(log->lines.back(), "Sent 1 a.x12 False");
    EXPECT_TRUE(Exists(x12_out + "/a.x12"));
    // The error text must not contain the account password.
    EXPECT_EQ(error.description().find(kPassword), std::string::npos);
  }
  sim.ClearFaults();
  // No faulted run produced an upload record.
  EXPECT_TRUE(sim.ReceivedFiles().empty());

  // Unreadable input and missing settings.
  CFileTransfer transfer;
  // Document id 5 has settings, so the missing file itself is reported.
  EXPECT_EQ(ErrorOf([&] { transfer.SendFile(home.File("none.txt"), "2", 5); }).number(),
            kFileNotFound);
  // Document id 42 has no settings, and that is reported even though the file is missing too.
  EXPECT_EQ(ErrorOf([&] { transfer.SendFile(home.File("none.txt"), "2", 42); }).number(),
            kObjectNotSet);
  Write(home.File("note.txt"), "A\r\n");
  // Document id 3 is refused for sending. The description carries ", 1, " followed by the folder
  // path.
  AutomationError notification = ErrorOf([&] { transfer.SendFile(home.File("note.txt"), "2", 3); });
  EXPECT_EQ(notification.number(), kNotificationNotSendable);
  EXPECT_EQ(notification.source(), "CFileTransfer->SendFile");
  EXPECT_NE(notification.description().find(", 1, " + home.path()), std::string::npos);
  // With the settings file deleted, SendFiles fails. Only the suffix of the source is checked.
  std::filesystem::remove(DocumentSettingsFile::DefaultPath());
  long count = 0;
  AutomationError missing = ErrorOf([&] { CFileTransfer().SendFiles(count); });
  EXPECT_NE(missing.source().find("->SendFiles"), std::string::npos);
}

TEST_F(TransferFixture, FailureMidFileSendsNoLaterPartAndResendStartsOver) {
  const std::string text = TextRows(6000);
  Write(text_out + "/big.txt", text);
  auto log = std::make_shared<EventLog>();
  // after_part runs after each part is posted. After part 1 it makes exactly one more kMainRec
  // request fail with status 503, so part 2 fails.
  log->after_part = [&](long part) {
    if (part == 1) sim.SetFaults({{"Page", kMainRec}, {"Count", "1"}, {"Status", "503"}});
  };
  {
    CFileTransfer transfer;
    transfer.SetEventHandler(log);
    long count = 0;
    AutomationError error = ErrorOf([&] { transfer.SendFiles(count); });
    EXPECT_NE(error.source().find("->SendFiles"), std::string::npos);
  }
  // The failed post of part 2 is still recorded, hence 2, and part 3 is never tried.
  EXPECT_EQ(sim.Received(kMainRec).size(), 2u) << "part 3 never went";
  EXPECT_TRUE(Exists(text_out + "/big.txt"));

  // The hook is cleared so the retry is not faulted again.
  log->after_part = nullptr;
  CFileTransfer transfer;
  transfer.SetEventHandler(log);
  long count = 0;
  ASSERT_TRUE(transfer.SendFiles(count));
  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 2u);
  // The first attempt remains as an incomplete upload with one part. The retry is a separate,
  // complete upload.
  EXPECT_FALSE(files[0].complete);
  EXPECT_EQ(files[0].parts, 1);
  EXPECT_TRUE(files[1].complete);
  EXPECT_NE(files[1].token, files[0].token) << "a new token for the new attempt";
  EXPECT_EQ(sim.ReceivedFileContent(files[1].token), text);
}

// Rows appended while the file is sent: when they come before the last part, that
// part is not posted (the clearinghouse never completes the upload); during the last
// part, the clearinghouse has the file as it was. Either way the file fails, stays in
// the outbound folder and is not archived, while the other files go; the next run
// sends it whole.
TEST_F(TransferFixture, AFileThatChangesWhileSentStaysAndFails) {
  const struct {
    // Each case gives the part after which rows are appended, the number of growing.txt posts, and
    // whether the simulator sees the upload complete.
    long grow_after_part;
    long parts_posted;
    bool upload_complete;
  } cases[] = {{1, 2, false}, {2, 2, false}, {3, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grow_after_part);
    sim.ClearReceived();
    const std::string text = TextRows(6000);
    Write(text_out + "/growing.txt", text);
    Write(x12_out + "/steady.x12", X12Text());
    std::string failure;
    auto failures = std::make_shared<FailureLog>();
    failures->failure = &failure;
    // Only while growing.txt is the file being sent (steady.x12 goes first).
    failures->after_part = [&](long part) {
      // The most recent "Send " line names the file in flight.
      const auto sending =
          std::find_if(failures->lines.rbegin(), failures->lines.rend(),
                       [](const std::string& line) { return line.starts_with("Send "); });
      if (part == c.grow_after_part && *sending == "Send 1 growing.txt")
        std::ofstream(text_out + "/growing.txt", std::ios::app) << TextRows(1000);
    };
    CFileTransfer transfer;
    transfer.SetEventHandler(failures);
    long count = 0;
    auto sent = transfer.SendFiles(count);
    ASSERT_TRUE(sent);
    // FailureLog stores the failure as "file: reason".
    EXPECT_NE(failure.find("growing.txt: The file changed while it was sent"), std::string::npos)
        << failure;
    EXPECT_NE(std::find(failures->lines.begin(), failures->lines.end(), "Sent 1 growing.txt False"),
              failures->lines.end());
    EXPECT_TRUE(Exists(text_out + "/growing.txt"));
    EXPECT_FALSE(Exists(x12_out + "/steady.x12"));
    // steady.x12 is still sent and archived.
    EXPECT_TRUE(Exists(x12_history + "/steady.x12"));
    // The last number of Finish is 1 here and 0 in a clean run, which matches the one failed file.
    EXPECT_EQ(failures->lines.back(), "Finish 6 1");
    const auto posted = sim.Received(kMainRec);
    EXPECT_EQ(posted.size(), static_cast<std::size_t>(c.parts_posted) + 1);  // + steady.x12
    const auto files = sim.ReceivedFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.back().name, "growing.txt");
    EXPECT_EQ(files.back().complete, c.upload_complete);

    // Unchanged now: the next run sends what the file holds, whole.
    failures->after_part = nullptr;
    failure.clear();
    CFileTransfer again;
    again.SetEventHandler(failures);
    ASSERT_TRUE(again.SendFiles(count));
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(Exists(text_out + "/growing.txt"));
    const auto resent = sim.ReceivedFiles().back();
    EXPECT_TRUE(resent.complete);
    // The resend carries the grown file, 7000 rows.
    EXPECT_EQ(sim.ReceivedFileContent(resent.token), text + TextRows(1000));
  }
}

TEST_F(TransferFixture, FormattedBodyTravelsInEncodedChunks) {
  std::string bytes;
  // Each row holds a non-ASCII letter, a literal "[Cr]" and XML-special characters. 2600 rows
  // spread the body over several chunks.
  for (int i = 0; i < 2600; ++i) bytes += "Línea " + std::to_string(i) + " [Cr] & <x>\r\n";
  // A lone CR and a lone LF, not a CRLF, at the end.
  bytes += "end\rlone\n";
  Write(formatted_out + "/body.dat", bytes);
  CFileTransfer transfer;
  long count = 0;
  ASSERT_TRUE(transfer.SendFiles(count));

  auto chunks = sim.Received("/qvlhipaaeng/SubmitFormattedBody.asp");
  // Chunks hold 20480 bytes, so the count is the size rounded up. For example, 20481 bytes make 2
  // chunks.
  const std::size_t expected = (bytes.size() + 20479) / 20480;
  ASSERT_EQ(chunks.size(), expected);
  pugi::xml_document last;
  ASSERT_TRUE(last.load_string(chunks.back().body.c_str()));
  // The last chunk has Commit "1" and a Chunk number equal to the count, so chunks are numbered
  // from 1.
  EXPECT_STREQ(last.child("EnvelopeFormattedBody").attribute("Commit").value(), "1");
  EXPECT_STREQ(last.child("EnvelopeFormattedBody").attribute("Chunk").value(),
               std::to_string(expected).c_str());

  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_FALSE(files[0].formatted.empty());
  std::string expected_bytes = bytes;
  // A literal "[Cr]" travels exactly like a CR and comes back as one.
  for (std::size_t at; (at = expected_bytes.find("[Cr]")) != std::string::npos;)
    expected_bytes.replace(at, 4, "\r");
  EXPECT_EQ(sim.ReceivedFileContent(files[0].token), expected_bytes);
}

TEST_F(TransferFixture, CompactMergesIntoTheFirstName) {
  // The TEXT folder is reconfigured to merge its files and to archive into x12_history.
  WriteFolders({{"TEXT", {{"Compact", "1"}, {"HistoryPath", x12_history}}}});
  Write(text_out + "/1.txt", "ONE\r\n");
  Write(text_out + "/2.txt", "TWO\r\n");
  Write(text_out + "/3.txt", "THREE\r\n");
  CFileTransfer transfer;
  long count = 0;
  auto sent = transfer.SendFiles(count);
  ASSERT_TRUE(sent);
  EXPECT_EQ(count, 1);
  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "1.txt");
  // The files are merged in name order.
  EXPECT_EQ(sim.ReceivedFileContent(files[0].token), "ONE\r\nTWO\r\nTHREE\r\n");
  EXPECT_EQ(ReadFileBytes(x12_history + "/1.txt"), "ONE\r\nTWO\r\nTHREE\r\n");
  // Each source file is archived too: 1.txt holds the merged body and 3.txt its own content.
  EXPECT_EQ(ReadFileBytes(x12_history + "/3.txt"), "THREE\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(text_out));
}

TEST_F(TransferFixture, SendReceiveSendsThenReceives) {
  Write(x12_out + "/a.x12", X12Text());
  CFileTransfer transfer;
  // received starts at 7, so the expected 0 shows it is set, not added to.
  long sent = 0, received = 7;
  EXPECT_TRUE(transfer.SendReceive(sent, received));
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(sim.ReceivedFiles().size(), 1u);
  // The receive half lists the directory once.
  EXPECT_EQ(sim.Received("/qvlhipaaeng/QvlDirList.asp").size(), 1u);
}

TEST(TransferText, CleanTextIsReversible) {
  const std::string texts[] = {
      "",
      "<Segment Text=\"NM1*IL*1*PEÑA&amp;SON|N4|IL &quot;x&quot; &#13;&#10; &lt;&gt;\"/>",
      "áéíóúñÁÉÍÓÚÑ ü ¥ || |Y |",
  };
  for (const std::string& text : texts) {
    // CleanText output contains no '&'. RestoreCleanText must undo it exactly, including for empty
    // text and for text that already holds '|'.
    const std::string clean = mTransferText::CleanText(text);
    EXPECT_EQ(clean.find('&'), std::string::npos);
    EXPECT_EQ(mTransferText::RestoreCleanText(clean), text);
  }
  // The exact cleaned form is pinned for this input.
  EXPECT_EQ(mTransferText::CleanText("Ñ&amp;&gt;&lt;&#12;\f"), "|N|Y|G|L");
  // The string is built with a length of 3 to keep the embedded NUL, which becomes a space.
  EXPECT_EQ(mTransferText::CleanText(std::string("a\0b", 3)), "a b");

  const std::string bytes = "AZaz09 \r\n\r\n\x91\xFF[]";
  // The expected output pins the escape form for CRLF, a lone CR, a lone LF and punctuation. Plain
  // letters pass through.
  EXPECT_EQ(mTransferText::EncodeChunk("a\r\nb\rc\n!"),
            "a[i91]CrLf[i93]b[i91]Cr[i93]c[i91]Lf[i93][i33]");
  // The round trip covers raw high bytes, repeated breaks and literal brackets.
  EXPECT_EQ(mTransferText::DecodeChunk(mTransferText::EncodeChunk(bytes)), bytes);
}
