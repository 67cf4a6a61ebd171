// Receiving waiting messages from the simulated clearinghouse into inbound folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "ChildProcess.h"
#include "ErrorOf.h"
#include "TransferFixture.h"
#include "connector/PendingAcknowledgements.h"
#include "connector/envelope/QvlEnvelope.h"
#include "errviewer/ReportFolder.h"
#include "platform/FileIo.h"

using namespace halcyra::platform;
using namespace halcyra::connector;
using namespace halcyra::connector::envelope;
using namespace transfer_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDirList = "/qvlhipaaeng/QvlDirList.asp";

// Records the receiving events; can cancel at one of them.
struct ReceiveLog : CFileTransferEvents {
  std::vector<std::string> lines;
  std::string cancel_at;
  int cancel_pass = 1;  // cancel at the n-th such event
  std::string errors_root;

  void Note(const std::string& line, bool& cancel) {
    lines.push_back(line);
    if (!cancel_at.empty() && line.rfind(cancel_at, 0) == 0 && --cancel_pass == 0) cancel = true;
  }
  void OnStartReceiving(bool& cancel) override { Note("Start", cancel); }
  void OnDownloadData(long count, bool more, bool& cancel) override {
    Note("Download " + std::to_string(count) + (more ? " True" : " False"), cancel);
  }
  void OnSaveFile(const std::string& document, const std::string&, const std::string& file,
                  bool standard, bool errors, bool& cancel) override {
    Note("Save " + document + " " + file + (standard ? " X12" : "") + (errors ? " Errors" : ""),
         cancel);
  }
  void OnErrorsReceived(const pugi::xml_node& errors) override {
    lines.push_back(std::string("Errors ") + errors.name());
  }
  void OnErrorReceived(const std::string& id, const std::string& date, const std::string& time,
                       const std::string& name, const std::string& message, const std::string&,
                       const std::string&, long level) override {
    lines.push_back("Error " + id + " " + date + " " + time + " " + name + " " + message + " " +
                    std::to_string(level));
  }
  void OnReportFileSaved(const std::string& orig, const std::string& report) override {
    lines.push_back("Report " + orig + " " + fs::path(report).filename().string());
  }
  void OnMarkDownloaded(bool& cancel) override { Note("Mark", cancel); }
  void OnEndReceiving() override { lines.push_back("End"); }
};

std::string IsaSegment(const std::string& control) {
  return "ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*593456789      *260105*1410*U*"
         "00401*" +
         control + "*0*P*:";
}

QvlEnvelope Acknowledgement997(const std::string& control, bool with_error = false) {
  QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("0");
  envelope.Body().SetBodyRowDelimiter("~");
  for (const std::string& text :
       {IsaSegment(control), std::string("GS*FA*HALCYRA01*APPREC7*20260105*1410*902*X*004010"),
        std::string("ST*997*0001"), std::string("AK1*HC*123"), std::string("SE*3*0001"),
        std::string("GE*1*902"), "IEA*1*" + control})
    envelope.Body().AddSegment().SetSegmentText(text);
  envelope.SetProperty("OrigFileName", "BATCH" + control + ".TXT");
  if (with_error) {
    pugi::xml_node error = envelope.ErrorsNode().append_child("Error");
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"FileName", "BATCH.TXT"},
                                                          {"FileDate", "2026-01-05 14:03:00"},
                                                          {"FileID", "1"},
                                                          {"DocumentID", "0"},
                                                          {"IntCtrlNumber", "000000123"},
                                                          {"GroupSenderID", "593456789"},
                                                          {"ReferenceNumber", "CLM-1"},
                                                          {"ErrorCode", "0"},
                                                          {"Name", "NM109"},
                                                          {"ErrorMessage", "Invalid NPI"},
                                                          {"DataElement", "NM109"},
                                                          {"ErrorData", "X"},
                                                          {"ErrorLevel", "2"}})
      error.append_attribute(name) = value;
  }
  return envelope;
}

// The body a 997 of Acknowledgement997 is saved as.
std::string Saved997(const std::string& control) {
  return IsaSegment(control) +
         "~GS*FA*HALCYRA01*APPREC7*20260105*1410*902*X*004010~ST*997*0001~AK1*HC*123~SE*3*0001~"
         "GE*1*902~IEA*1*" +
         control + "~";
}

QvlEnvelope TextMessage(const std::string& orig_file_name, const std::string& body = "LINE") {
  QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("5");
  envelope.Body().SetBodyRowDelimiter("2");
  envelope.Body().AddSegment().SetSegmentText(body);
  envelope.SetProperty("OrigFileName", orig_file_name);
  return envelope;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string PendingText() {
  if (!fs::exists(PendingAcknowledgements::DefaultPath())) return "";
  return ReadFileBytes(PendingAcknowledgements::DefaultPath());
}

struct ReceiveFixture : TransferFixture {
  std::string x12_in = home.File("x12-in");
  std::string text_in = home.File("text-in");
  std::string notices_in = home.File("notices-in");
  std::shared_ptr<ReceiveLog> log = std::make_shared<ReceiveLog>();

  ReceiveFixture() {
    for (const auto& folder : {x12_in, text_in, notices_in}) fs::create_directories(folder);
    Configure({});
  }

  void Configure(const std::map<std::string, std::map<std::string, std::string>>& more) {
    std::map<std::string, std::map<std::string, std::string>> folders = {
        {"X12",
         {{"InputPath", x12_in},
          {"Standard", "1"},
          {"RecNameAtt", "@TransactionID_@InterchangeID.TXT"}}},
        {"QVLNOTIFMSG", {{"InputPath", notices_in}, {"RecNameAtt", "NOTICE_@InterchangeID.TXT"}}},
        {"TEXT", {{"InputPath", text_in}, {"Standard", "0"}, {"RecNameAtt", "@OrigFileName"}}},
    };
    for (const auto& [code, attributes] : more)
      for (const auto& [name, value] : attributes) folders[code][name] = value;
    WriteFolders(folders);
  }

  std::string Put(const QvlEnvelope& envelope) {
    return sim.PutMessage(kUser, envelope.EnvelopeXML());
  }

  std::optional<ReceivedFiles> Receive(long& count) {
    CFileTransfer transfer;
    transfer.SetEventHandler(log);
    return transfer.ReceiveFiles(count);
  }

  // Starts ReceiveFiles in a child process (stopped at `stop_at` when given, as by
  // kill -9); the child ends with 0 when it received, 2 when it did not, 1 on an error.
  static pid_t StartReceiving(const std::string& stop_at = {}) {
    return ForkRunning([&] {
      if (!stop_at.empty()) setenv("HALCYRA_STOP_AT", stop_at.c_str(), 1);
      long count = 0;
      return CFileTransfer().ReceiveFiles(count) ? 0 : 2;
    });
  }
};

}  // namespace

TEST_F(ReceiveFixture, SavedMessagesAreAcknowledgedByTheNextRequest) {
  std::vector<std::string> ids;
  for (const char* control : {"000000901", "000000902", "000000903"})
    ids.push_back(Put(Acknowledgement997(control)));

  long count = 0;
  auto files = Receive(count);
  ASSERT_TRUE(files);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(files->size(), 3u);
  EXPECT_EQ(files->front()->FileName(), "997_000000901.TXT");
  EXPECT_EQ(files->front()->Path(), x12_in + "/");
  EXPECT_TRUE(files->front()->Standard());
  EXPECT_EQ(FilesIn(x12_in), (std::vector<std::string>{"997_000000901.TXT", "997_000000902.TXT",
                                                       "997_000000903.TXT"}));
  EXPECT_EQ(ReadFileBytes(x12_in + "/997_000000902.TXT"), Saved997("000000902"));
  EXPECT_EQ(log->lines, (std::vector<std::string>{"Start", "Download 3 False",
                                                  "Save X12 Interchange 997_000000901.TXT X12",
                                                  "Save X12 Interchange 997_000000902.TXT X12",
                                                  "Save X12 Interchange 997_000000903.TXT X12",
                                                  "Mark", "Start", "Download 0 False", "End"}));

  const auto requests = sim.Received(kDirList);
  ASSERT_EQ(requests.size(), 2u);
  pugi::xml_document first, second;
  first.load_string(requests[0].body.c_str());
  second.load_string(requests[1].body.c_str());
  EXPECT_STREQ(first.child("RQ").child("RH").attribute("MM").value(), "True");
  EXPECT_STREQ(first.child("RQ").child("RH").attribute("SZ").value(), "250");
  EXPECT_STREQ(first.child("RQ").child("RH").attribute("UN").value(), kUser);
  EXPECT_FALSE(first.child("RQ").child("MsgIDs").first_child());
  EXPECT_STREQ(second.child("RQ").child("RH").attribute("MM").value(), "False");
  std::vector<std::string> acknowledged;
  for (pugi::xml_node msg : second.child("RQ").child("MsgIDs").children("Msg")) {
    acknowledged.push_back(msg.attribute("ID").value());
    EXPECT_EQ(std::distance(msg.attributes_begin(), msg.attributes_end()), 2);
  }
  EXPECT_EQ(acknowledged, ids);
  EXPECT_STREQ(second.child("RQ").child("MsgIDs").child("Msg").attribute("sFileName").value(),
               "997_000000901.TXT");
  EXPECT_EQ(std::distance(second.child("RQ").children("MsgIDs").begin(),
                          second.child("RQ").children("MsgIDs").end()),
            1);
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  EXPECT_EQ(PendingText(), "<MsgIDs/>");
}

TEST_F(ReceiveFixture, NothingWaitingEndsAfterOneExchange) {
  long count = 5;
  auto files = Receive(count);
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->empty());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"Start", "Download 0 False", "End"}));
  EXPECT_EQ(sim.Received(kDirList).size(), 1u);
}

TEST_F(ReceiveFixture, AcknowledgementsLeftByAnEarlierRunTravelWithTheFirstRequest) {
  WriteFileBytes(PendingAcknowledgements::DefaultPath(),
                 "<MsgIDs><Msg ID=\"77\" sFileName=\"old.TXT\"/></MsgIDs>");
  long count = 0;
  ASSERT_TRUE(Receive(count));
  const auto requests = sim.Received(kDirList);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find("<MsgIDs><Msg ID=\"77\" sFileName=\"old.TXT\"/></MsgIDs>"),
            std::string::npos)
      << requests[0].body;
  EXPECT_EQ(PendingText(), "<MsgIDs/>");
}

// Names built from what the server sends never leave the inbound folder.
TEST_F(ReceiveFixture, ServerValuesInNamesStayInsideTheInboundFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../../x", "______x"}, {"/etc/passwd", "_etc_passwd"}, {"a/b", "a_b"},         {"..", "__"},
      {"-rf", "_rf"},         {"a\\b\x01.TXT", "a_b_.TXT"},   {".hidden", "_hidden"},
  };
  for (const auto& [orig, expected] : cases) Put(TextMessage(orig));
  // A link planted under a name the server asks for is not written through.
  fs::create_symlink(home.File("outside.txt"), text_in + "/a_b");

  long count = 0;
  auto files = Receive(count);
  ASSERT_TRUE(files);
  std::vector<std::string> names;
  for (const auto& file : *files) {
    EXPECT_EQ(file->Path(), text_in + "/");
    names.push_back(file->FileName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"______x", "_etc_passwd", "a_b_2", "__", "_rf",
                                             "a_b_.TXT", "_hidden"}));
  EXPECT_FALSE(fs::exists(home.File("outside.txt")));
  // Nothing under those names anywhere else in the installation.
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "x" && name != "passwd" && name != "b" && name != "rf") << entry.path();
  }
  EXPECT_EQ(FilesIn(text_in).size(), cases.size() + 1);
  EXPECT_TRUE(fs::is_symlink(text_in + "/a_b"));
}

TEST_F(ReceiveFixture, AnExistingFileIsNeverOverwritten) {
  WriteFileBytes(x12_in + "/997_000000902.TXT", "EARLIER");
  Put(Acknowledgement997("000000902"));
  Put(Acknowledgement997("000000902"));
  long count = 0;
  auto files = Receive(count);
  ASSERT_TRUE(files);
  EXPECT_EQ(ReadFileBytes(x12_in + "/997_000000902.TXT"), "EARLIER");
  EXPECT_EQ(FilesIn(x12_in), (std::vector<std::string>{"997_000000902.TXT", "997_000000902_2.TXT",
                                                       "997_000000902_3.TXT"}));
  EXPECT_EQ(ReadFileBytes(x12_in + "/997_000000902_3.TXT"), Saved997("000000902"));
}

TEST_F(ReceiveFixture, ANameWithTheTimeWaitsUntilItIsFree) {
  Configure({{"TEXT", {{"RecNameAtt", "EDI_@Date.TXT"}}}});
  Put(TextMessage("one", "ONE"));
  Put(TextMessage("two", "TWO"));
  const auto start = std::chrono::system_clock::from_time_t(1767622980);  // 2026-01-05
  long reads = 0;
  CFileTransfer transfer;
  // A clock that moves one second every fourth reading.
  transfer.SetClock([&] { return start + std::chrono::seconds(reads++ / 4); });
  long count = 0;
  auto files = transfer.ReceiveFiles(count);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  auto stamp = [](std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "EDI_%Y%m%d%H%M%S.TXT", &local);
    return std::string(text);
  };
  EXPECT_EQ((*files)[0]->FileName(), stamp(start));
  EXPECT_EQ((*files)[1]->FileName(), stamp(start + std::chrono::seconds(1)));
  EXPECT_EQ(ReadFileBytes(text_in + "/" + stamp(start)), "ONE\r\n");
}

TEST_F(ReceiveFixture, NotificationsAndErrorsBecomeReportsAndEvents) {
  QvlEnvelope notice;
  notice.Header().SetMsgDocID("3");
  notice.Header().SetMsgDateTime("2026-01-05 14:20:00");
  notice.SetProperty("DocCode", "QVLNOTIFMSG");
  notice.SetProperty("OrigCtrlNumber", "000000123");
  notice.SetProperty("OrigFileName", "BATCH0001.TXT");
  QvlEnvelope source = Acknowledgement997("000000123", /*with_error=*/true);
  notice.ErrorsNode().append_copy(source.ErrorsNode().child("Error"));
  pugi::xml_node report = notice.ReportData().append_child("FileReport");
  pugi::xml_node info = report.append_child("FileInfo");
  info.append_attribute("OrigFileName") = "BATCH0001.TXT";
  info.append_attribute("OrigFileDate") = "2026-01-05 14:03:00";
  Put(notice);
  Put(Acknowledgement997("000000555", /*with_error=*/true));

  long count = 0;
  auto files = Receive(count);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_FALSE((*files)[0]->Standard());
  EXPECT_EQ(log->lines,
            (std::vector<std::string>{
                "Start", "Download 2 False", "Report BATCH0001.TXT NOTICE_000000123.TXT",
                "Errors FileReport", "Error 000000123 2026-01-05 14:20:00 NM109 Invalid NPI 2",
                "Save Notifications NOTICE_000000123.TXT Errors", "Errors Errors",
                "Error 000000555 260105 1410 NM109 Invalid NPI 2",
                "Report BATCH000000555.TXT NOTICE_000000555.TXT",
                "Save X12 Interchange 997_000000555.TXT X12 Errors", "Mark", "Start",
                "Download 0 False", "End"}));
  // The notification as the tab-separated error file; the 997's report beside it.
  const std::string notice_file = ReadFileBytes(notices_in + "/NOTICE_000000123.TXT");
  EXPECT_EQ(notice_file.rfind("FileName\tFileDate\t", 0), 0u) << notice_file;
  EXPECT_TRUE(fs::exists(notices_in + "/NOTICE_000000555.TXT"));
  EXPECT_EQ(FilesIn(x12_in), std::vector<std::string>{"997_000000555.TXT"});
  pugi::xml_document index;
  ASSERT_TRUE(
      index.load_file((halcyra::errviewer::ErrorReportFolder() + "NotifFiles.xml").c_str()));
  EXPECT_EQ(std::distance(index.child("NotifFiles").children("Notif").begin(),
                          index.child("NotifFiles").children("Notif").end()),
            2);
}

// The configuration errors, each raised with the message's context.
TEST_F(ReceiveFixture, AMessageThatCannotBeSavedStopsTheCallAfterAcknowledgingTheSavedOnes) {
  struct Case {
    std::string name;
    std::map<std::string, std::map<std::string, std::string>> folders;
    std::string doc_id;
    std::int32_t number;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"not configured",
       {},
       "42",
       ComponentError(103),
       "The Received Document is not Configured\r\nPlease Refresh your Document Settings"},
      {"no inbound folder",
       {{"TEXT", {{"InputPath", ""}}}},
       "5",
       ComponentError(103),
       "Inbound Directory Not Found for \r\nText report!"},
      {"blank template",
       {{"TEXT", {{"RecNameAtt", "  "}}}},
       "5",
       ComponentError(104),
       "Invalid Inbound File Name Specified for \r\nText report!"},
  };
  int control = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(c.folders);
    sim.ClearReceived();
    const std::string good = std::to_string(++control);
    Put(Acknowledgement997(good));
    QvlEnvelope bad = TextMessage("bad");
    bad.Header().SetMsgDocID(c.doc_id);
    const std::string bad_id = Put(bad);
    long count = 0;
    AutomationError error = ErrorOf([&] { Receive(count); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.description().rfind(c.description + ", Err Line:7.", 0), 0u)
        << error.description();
    EXPECT_NE(error.description().find(", DocID: " + c.doc_id), std::string::npos);
    EXPECT_EQ(error.source().substr(error.source().size() - 14), "->ReceiveFiles");
    // The extra post acknowledged the 997 saved before the failure.
    const auto requests = sim.Received(kDirList);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find("997_" + good + ".TXT"), std::string::npos);
    EXPECT_EQ(sim.WaitingMessages(kUser), std::vector<std::string>{bad_id});
    EXPECT_TRUE(fs::exists(x12_in + "/997_" + good + ".TXT"));
    // Let the bad message through, so the next case starts from an empty server.
    Configure({{"GONE", {{"ID", "42"}, {"InputPath", text_in}, {"RecNameAtt", "GONE.TXT"}}}});
    CFileTransfer cleanup;
    long n = 0;
    ASSERT_TRUE(cleanup.ReceiveFiles(n));
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  }
}

TEST_F(ReceiveFixture, ServerFailuresAreRaised) {
  struct Case {
    std::map<std::string, std::string> faults;
    std::int32_t number;
    std::string description_start;
  };
  const std::vector<Case> cases = {
      {{{"Status", "500"}}, ComponentError(101), "Error Connecting to Server!"},
      {{{"NotXml", "1"}}, ComponentError(102), "Invalid Server Response"},
      {{{"EC", "7"}, {"ED", "Account locked"}},
       7,
       "ReceiveFiles = Account locked\r\nPlease visit our Online Support Center at "},
  };
  for (const Case& c : cases) {
    auto faults = c.faults;
    faults["Page"] = kDirList;
    sim.SetFaults(faults);
    long count = 0;
    AutomationError error = ErrorOf([&] { Receive(count); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.description().rfind(c.description_start, 0), 0u) << error.description();
    EXPECT_EQ(error.source(), "CFileTransfer.ReceiveFiles->ReceiveFiles");
  }
}

// A cancel at each event stops at once; whatever was saved is acknowledged later and
// nothing is saved twice, except that a cancel in OnSaveFile leaves that message
// saved but unacknowledged, so it comes again.
TEST_F(ReceiveFixture, ACancelAtEveryEventLosesNothing) {
  struct Case {
    std::string event;
    int pass;
    std::vector<std::string> files_after_cancel;
    std::vector<std::string> files_at_end;
  };
  const std::vector<Case> cases = {
      {"Start", 1, {}, {"997_1.TXT", "997_2.TXT"}},
      {"Start", 2, {"997_1.TXT", "997_2.TXT"}, {"997_1.TXT", "997_2.TXT"}},
      {"Download", 1, {}, {"997_1.TXT", "997_2.TXT"}},
      {"Save", 2, {"997_1.TXT", "997_2.TXT"}, {"997_1.TXT", "997_2.TXT", "997_2_2.TXT"}},
      {"Mark", 1, {"997_1.TXT", "997_2.TXT"}, {"997_1.TXT", "997_2.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event + " #" + std::to_string(c.pass));
    for (const auto& name : FilesIn(x12_in)) fs::remove(x12_in + "/" + name);
    Put(Acknowledgement997("1"));
    Put(Acknowledgement997("2"));
    log->lines.clear();
    log->cancel_at = c.event;
    log->cancel_pass = c.pass;
    long count = 0;
    EXPECT_FALSE(Receive(count));
    EXPECT_NE(log->lines.back(), "End");
    EXPECT_EQ(FilesIn(x12_in), c.files_after_cancel);
    if (c.event == "Save") {
      EXPECT_NE(PendingText().find("997_1.TXT"), std::string::npos);
      EXPECT_EQ(PendingText().find("997_2.TXT"), std::string::npos);
    }

    log->cancel_at.clear();
    ASSERT_TRUE(Receive(count));
    EXPECT_EQ(FilesIn(x12_in), c.files_at_end);
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
    EXPECT_EQ(PendingText(), "<MsgIDs/>");
  }
}

// The receiving process killed at each step between download and acknowledgement:
// every message ends up saved exactly once, and acknowledged.
TEST_F(ReceiveFixture, AKillAtEveryStepSavesEachMessageOnceAndAcknowledgesIt) {
  const std::vector<std::string> steps = {
      "receive-posted#1", "receive-written#2", "receive-recorded#2", "receive-placed#2",
      "receive-listed#2", "receive-written#1", "receive-recorded#3", "receive-placed#3",
      "receive-listed#3", "receive-posted#2",
  };
  int batch = 0;
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    ++batch;
    std::vector<std::string> expected;
    for (int k = 1; k <= 3; ++k) {
      const std::string control = std::to_string(batch * 10 + k);
      Put(Acknowledgement997(control, /*with_error=*/k == 2));
      expected.push_back("997_" + control + ".TXT");
    }
    ASSERT_EQ(WaitFor(StartReceiving(step)), 128 + SIGKILL);
    ASSERT_EQ(WaitFor(StartReceiving()), 0);

    EXPECT_EQ(FilesIn(x12_in), expected);
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(ReadFileBytes(x12_in + "/" + expected[static_cast<std::size_t>(k - 1)]),
                Saved997(std::to_string(batch * 10 + k)));
    EXPECT_EQ(FilesIn(notices_in),
              std::vector<std::string>{"NOTICE_" + std::to_string(batch * 10 + 2) + ".TXT"});
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
    EXPECT_EQ(PendingText(), "<MsgIDs/>");
    for (const auto& name : FilesIn(x12_in)) fs::remove(x12_in + "/" + name);
    for (const auto& name : FilesIn(notices_in)) fs::remove(notices_in + "/" + name);
  }
}

TEST_F(ReceiveFixture, TwoProcessesAtOnceSaveEachMessageOnce) {
  std::vector<std::string> expected;
  for (int k = 1; k <= 6; ++k) {
    Put(Acknowledgement997(std::to_string(k)));
    expected.push_back("997_" + std::to_string(k) + ".TXT");
  }
  const pid_t children[] = {StartReceiving(), StartReceiving()};
  for (pid_t pid : children) EXPECT_EQ(WaitFor(pid), 0);
  EXPECT_EQ(FilesIn(x12_in), expected);
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
}

// What loading makes of a save that a stop interrupted: a whole temporary is moved
// into place (never over a file already there) and acknowledged; one that did not
// reach the disk whole is removed and its message comes again.
TEST_F(ReceiveFixture, AnInterruptedSaveIsFinishedOrForgotten) {
  const std::string folder = x12_in + "/";
  WriteFileBytes(folder + ".halcyra-recv-1-1.part", "WHOLE");
  WriteFileBytes(folder + ".halcyra-recv-1-2.part", "");
  WriteFileBytes(folder + "taken.TXT", "EARLIER");
  WriteFileBytes(folder + ".halcyra-recv-1-3.part", "THIRD");
  WriteFileBytes(PendingAcknowledgements::DefaultPath(),
                 "<MsgIDs><Msg ID=\"1\" sFileName=\"one.TXT\"/>"
                 "<Msg ID=\"2\" sFileName=\"two.TXT\" Saving=\"1\" Path=\"" +
                     folder +
                     "\" Temp=\".halcyra-recv-1-1.part\" Size=\"5\"/>"
                     "<Msg ID=\"3\" sFileName=\"three.TXT\" Saving=\"1\" Path=\"" +
                     folder +
                     "\" Temp=\".halcyra-recv-1-2.part\" Size=\"9\"/>"
                     "<Msg ID=\"4\" sFileName=\"taken.TXT\" Saving=\"1\" Path=\"" +
                     folder +
                     "\" Temp=\".halcyra-recv-1-3.part\" Size=\"5\"/>"
                     "<Msg ID=\"5\" sFileName=\"moved.TXT\" Saving=\"1\" Path=\"" +
                     folder + "\" Temp=\".halcyra-recv-1-4.part\" Size=\"5\"/></MsgIDs>");
  PendingAcknowledgements pending;
  pending.Load();
  EXPECT_EQ(pending.Count(), 4);
  EXPECT_EQ(FilesIn(x12_in), (std::vector<std::string>{"taken.TXT", "taken_2.TXT", "two.TXT"}));
  EXPECT_EQ(ReadFileBytes(folder + "two.TXT"), "WHOLE");
  EXPECT_EQ(ReadFileBytes(folder + "taken.TXT"), "EARLIER");
  EXPECT_EQ(PendingText(),
            "<MsgIDs><Msg ID=\"1\" sFileName=\"one.TXT\"/><Msg ID=\"2\" sFileName=\"two.TXT\"/>"
            "<Msg ID=\"4\" sFileName=\"taken_2.TXT\"/><Msg ID=\"5\" sFileName=\"moved.TXT\"/>"
            "</MsgIDs>");
}

// The list lies in the installation folder: an entry edited to name a file no save
// writes (another file as the temporary, a final name outside the folder) is dropped
// without moving or removing anything, and its message comes again.
TEST_F(ReceiveFixture, AnEntryNamingOtherFilesTouchesNothing) {
  const std::string folder = x12_in + "/";
  WriteFileBytes(folder + "claims.TXT", "KEEP");
  WriteFileBytes(folder + ".halcyra-recv-1-1.part", "WHOLE");
  const std::string saving = "\" Saving=\"1\" Path=\"" + folder;
  WriteFileBytes(PendingAcknowledgements::DefaultPath(),
                 "<MsgIDs><Msg ID=\"1\" sFileName=\"x.TXT" + saving +
                     "\" Temp=\"claims.TXT\" Size=\"9\"/>"
                     "<Msg ID=\"2\" sFileName=\"y.TXT" +
                     saving +
                     "\" Temp=\"claims.TXT\" Size=\"4\"/>"
                     "<Msg ID=\"3\" sFileName=\"../z.TXT" +
                     saving +
                     "\" Temp=\".halcyra-recv-1-1.part\" Size=\"5\"/>"
                     "<Msg ID=\"4\" sFileName=\"w.TXT\" Saving=\"1\" Path=\"" +
                     x12_in + "/sub/../\" Temp=\"../claims.TXT\" Size=\"9\"/></MsgIDs>");
  PendingAcknowledgements pending;
  pending.Load();
  EXPECT_EQ(pending.Count(), 0);
  EXPECT_EQ(FilesIn(x12_in), (std::vector<std::string>{".halcyra-recv-1-1.part", "claims.TXT"}));
  EXPECT_EQ(ReadFileBytes(folder + "claims.TXT"), "KEEP");
  EXPECT_EQ(PendingText(), "<MsgIDs/>");
}
