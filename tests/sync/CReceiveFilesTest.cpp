// Acknowledgement receiving against the simulated clearinghouse and a real claims
// database: the exchange, what each kind of message becomes, replays, crashes and
// failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

#include "ChildProcess.h"
#include "ErrorOf.h"
#include "SyncFixture.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "platform/ComponentRegistry.h"
#include "platform/ErrorNumbers.h"
#include "sync/CReceiveFiles.h"

using namespace halcyra::platform;
using namespace halcyra::sync;

namespace {

// Tests acknowledgement receiving from end to end: the clearinghouse simulator queues messages,
// the fixture's database holds four claim batches, and each test checks the resulting event lines,
// saved files, ErrorLog rows and FileReportXML values. A Listener turns every callback into one
// text line, so the expected event order can be compared as a vector. The listener can also cancel
// or kill the process at a chosen line, which drives the cancel, crash and replay tests. Later
// tests put a ScriptedBroker in the broker's place to feed replies the simulator never sends, such
// as malformed lists and numeric verdicts.
const char* kDirListPage = "/qvlhipaaeng/QvlDirList.asp";

// Every event as a line ("start", "download 1 False", "ta1 000000901 000000123 0",
// "fa …", "notification REF CLAIM CODE", "file CTRL KIND", "mark", "end"). A listener
// cancels through `cancel_when`, or dies (kill -9) through `die_when`, which see the
// line about to be answered.
struct Listener : CReceiveFilesEvents {
  std::vector<std::string> lines;
  std::function<bool(const std::string&)> cancel_when;
  std::function<bool(const std::string&)> die_when;

  // The line is stored before either predicate runs, so both predicates see the current event.
  // Dying comes first because SIGKILL never returns. A listener with both predicates set therefore
  // never cancels on a line it dies at.
  void Answer(std::string line, bool& cancel) {
    lines.push_back(std::move(line));
    if (die_when && die_when(lines.back())) kill(getpid(), SIGKILL);
    if (cancel_when && cancel_when(lines.back())) cancel = true;
  }
  void OnStartReceiving(bool& cancel) override { Answer("start", cancel); }
  void OnDownloadData(long found, bool more, bool& cancel) override {
    Answer("download " + std::to_string(found) + (more ? " True" : " False"), cancel);
  }
  void OnTransAcknowledgement(const std::string& control, const std::string& reference, long errors,
                              bool& cancel) override {
    Answer("ta1 " + control + " " + reference + " " + std::to_string(errors), cancel);
  }
  void OnFxAcknowledgement(const std::string& control, bool& cancel) override {
    Answer("fa " + control, cancel);
  }
  void OnNotification(const std::string& control, const std::string& reference, long code,
                      bool& cancel) override {
    Answer("notification " + control + " " + reference + " " + std::to_string(code), cancel);
  }
  void OnFileReceived(const std::string& control, const std::string& kind, bool& cancel) override {
    Answer("file " + control + " " + kind, cancel);
  }
  void OnMarkDownloaded(bool& cancel) override { Answer("mark", cancel); }
  // OnEndReceiving has no cancel flag, so it gets a throwaway bool: a cancel_when that matches
  // "end" changes nothing.
  void OnEndReceiving() override {
    bool ignored = false;
    Answer("end", ignored);
  }
};

// Builds the expected event list from string literals so it can be compared with Listener::lines.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return {lines.begin(), lines.end()};
}

// Each test gets a fresh database and simulator from SyncFixture. The one listener is shared by
// every Receive call in a test, so its lines pile up across calls unless a test clears them.
struct ReceiveFixture : SyncFixture {
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();

  ReceiveFixture() {
    // Two batches share a control number (the later one wins); one has none yet.
    Db().Execute(
        "INSERT INTO ClaimBatches (BatchID, BatchNumber, Status, InterchangeControlNumber) "
        "VALUES (1, 'B1', 'W', '000000123'), (2, 'B2', 'W', '000000123'), "
        "(3, 'B3', 'W', '000000124'), (4, 'B4', 'S', '')");
  }

  // Runs one call with the fixture's listener; FileCount starts at `start`.
  bool Receive(long& count) {
    // A new receiver is created through the component registry on every call, so no state carries
    // over between calls except the database, the folder and the simulator.
    auto receiver = CreateObjectAs<CReceiveFiles>("QVClaimSyncProf.CReceiveFiles");
    receiver->SetEventHandler(listener);
    return receiver->ReceiveFiles(count);
  }
  bool Receive() {
    long count = 0;
    return Receive(count);
  }

  // Queues an acknowledgement for kUser and returns the message ID the simulator assigned to it.
  std::string Queue(const std::string& description) {
    return sim.QueueAcknowledgement(kUser, description).first;
  }
  std::string RecFile(const std::string& name) {
    return CReceiveFiles::ReceivedFilesFolder() + name;
  }
  std::string ErrorLog() {
    return Rows(
        "SELECT Message, [Name], DataElement, ErrorData, ErrorLevel, IntCtrlNumber, DocumentID, "
        "ReferenceNumber, ErrorCode FROM ErrorLog ORDER BY ErrorLogID");
  }
  // What acknowledgement receiving may change in the database.
  std::string Snapshot() {
    // ErrorLog rows come first, then every batch's status and report. Two runs that leave equal
    // snapshots made the same database changes.
    return ErrorLog() + Rows("SELECT BatchID, Status, FileReportXML FROM ClaimBatches");
  }

  // Runs ReceiveFiles in a child process whose listener dies (kill -9) at the first
  // line `die_at` accepts; true when the child was killed there.
  bool ReceiveAndDie(const std::function<bool(const std::string&)>& die_at) {
    // The child shares the parent's database file, folders and simulator, so a later Receive in
    // the parent sees whatever the killed child left behind.
    pid_t child = fork();
    if (child == 0) {
      try {
        listener->die_when = die_at;
        Receive();
      } catch (...) {
      }
      // _exit skips destructors and atexit handlers, so the child cannot tear down the parent's
      // server or folders. A child that was never killed exits 0, and the function then returns
      // false.
      _exit(0);  // no destructors: the server and folders belong to the parent
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The result is true only when the child ended by SIGKILL: a normal exit, another signal or a
    // swallowed exception all give false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

// The notification of the first edge cases: one item per rule of the stored code.
const std::string kLongMessage =
    "O'Brien's claim '); DROP TABLE ErrorLog; -- " + std::string(300, 'x');

// Builds one Notification for interchange 000000123 with five Error items, written raw with no XML
// declaration. Each item tests one case of how the code is stored: a duplicate phrase in mixed
// case, a duplicate phrase in capitals with code 7, code 0, code 1, and no ErrorCode with a
// message too long for its column.
std::string CodesNotification() {
  pugi::xml_document document;
  auto root = document.append_child("Notification");
  root.append_attribute("Interchange") = "000000123";
  struct Item {
    const char* reference;
    const char* code;  // nullptr: no ErrorCode
    std::string message;
  };
  for (const Item& item : std::vector<Item>{
           {"CLM-1", "0", "Payer says: this claim is rejected as a duplicate claim, see 1001"},
           {"CLM-2", "7", "CLAIM IS REJECTED AS A DUPLICATE CLAIM"},
           {"CLM-3", "0", "Invalid NPI check digit"},
           {"CLM-4", "1", "Claim accepted"},
           {"CLM-5", nullptr, kLongMessage}}) {
    auto error = root.append_child("Error");
    error.append_attribute("IntCtrlNumber") = "000000123";
    error.append_attribute("DocumentID") = "0";
    error.append_attribute("ReferenceNumber") = item.reference;
    if (item.code) error.append_attribute("ErrorCode") = item.code;
    error.append_attribute("ErrorMessage") = item.message.c_str();
    error.append_attribute("Name") = "NM109";
    error.append_attribute("DataElement") = "NM109";
    error.append_attribute("ErrorData") = "NM1*82*1*REYES";
    error.append_attribute("ErrorLevel") = "2";
  }
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

}  // namespace

// The call starts with count at 5 and must leave it there when nothing is downloaded.
TEST_F(ReceiveFixture, NothingWaitingIsOneCycle) {
  long count = 5;
  ASSERT_TRUE(Receive(count));
  EXPECT_EQ(count, 5) << "FileCount is added to, not reset";
  EXPECT_EQ(listener->lines, Lines({"start", "download 0 False", "end"}));
  const auto requests = sim.Received(kDirListPage);
  ASSERT_EQ(requests.size(), 1u);
  // With no previous reply, the first request asks with MM="True" and an empty MsgIDs list.
  EXPECT_EQ(requests[0].body,
            "<RQ><RH UN=\"practice1\" SZ=\"200\" MM=\"True\" CP=\"1\"/><MsgIDs/></RQ>");
}

// The receive folder must not exist beforehand, so this test also shows that saving creates it.
TEST_F(ReceiveFixture, OneMessageIsAcknowledgedByASecondCycleAndSavedInAFreshFolder) {
  ASSERT_FALSE(FolderExists(CReceiveFiles::ReceivedFilesFolder()));
  const std::string id = Queue("<TA1 Interchange=\"000000123\" ControlNumber=\"000000901\"/>");
  long count = 0;
  ASSERT_TRUE(Receive(count));
  EXPECT_EQ(count, 1);
  // The first cycle downloads and announces the message. The second cycle's request acknowledges
  // its ID and gets an empty list, and an empty list ends the exchange.
  EXPECT_EQ(listener->lines, Lines({"start", "download 1 False", "ta1 000000901 000000123 0",
                                    "mark", "start", "download 0 False", "end"}));
  const auto requests = sim.Received(kDirListPage);
  ASSERT_EQ(requests.size(), 2u);
  // MM echoes the previous reply's verdict: the first reply said "download 1 False", so the second
  // request carries MM="False" and lists the ID from that reply.
  EXPECT_EQ(requests[1].body,
            "<RQ><RH UN=\"practice1\" SZ=\"200\" MM=\"False\" CP=\"1\"/><MsgIDs><Msg ID=\"" + id +
                "\"/></MsgIDs></RQ>");
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  EXPECT_EQ(ReadFileBytes(RecFile("TA1_000000901.TXT")),
            "ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*practice1      *260105*1410*U*"
            "00401*000000901*0*P*:~TA1*000000123*260105*1410*A*000~IEA*0*000000901~");
  EXPECT_EQ(ErrorLog(), "") << "an accepted TA1 carries no errors";
}

// Exercises an accepted and a rejected FA, a TA1 with two errors and a Status. Files are named
// KIND_CONTROL.TXT: TA1 for TA1, 997 for FA, and 277 for Status.
TEST_F(ReceiveFixture, EachKindOfInterchangeIsAnnouncedAndSavedUnderItsKind) {
  Queue("<TA1 Interchange=\"000000123\" ControlNumber=\"000000901\" Errors=\"2\"/>");
  Queue("<FA Interchange=\"000000123\" ControlNumber=\"000000902\"/>");
  Queue("<FA Interchange=\"000000124\" ControlNumber=\"000000903\" Accepted=\"0\" Sets=\"2\"/>");
  Queue("<Status Interchange=\"000000123\" ControlNumber=\"000000904\"/>");
  long count = 0;
  ASSERT_TRUE(Receive(count));
  EXPECT_EQ(count, 4);
  // Errors="2" yields two notification events with an empty reference and code 1, before the TA1
  // event itself. None of the four messages writes a file report.
  EXPECT_EQ(listener->lines,
            Lines({"start", "download 4 False",
                   // a rejected TA1's errors are stored and announced first
                   "notification 000000123  1", "notification 000000123  1",
                   "ta1 000000901 000000123 2", "fa 000000902", "fa 000000903",
                   "file 000000904 277", "mark", "start", "download 0 False", "end"}));
  for (const char* name :
       {"TA1_000000901.TXT", "997_000000902.TXT", "997_000000903.TXT", "277_000000904.TXT"})
    EXPECT_TRUE(FileExists(RecFile(name))) << name;
  EXPECT_NE(ReadFileBytes(RecFile("TA1_000000901.TXT")).find("TA1*000000123*260105*1410*R*022~"),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(RecFile("997_000000902.TXT")).find("~AK5*A~AK9*A*1*1*1~"),
            std::string::npos);
  // Accepted="0" with Sets="2" must come out as rejected sets: AK9 reports 2 included, 2 received
  // and 0 accepted.
  EXPECT_NE(ReadFileBytes(RecFile("997_000000903.TXT")).find("~AK5*R*5~AK9*R*2*2*0~"),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(RecFile("277_000000904.TXT")).find("~ST*277*0001~"), std::string::npos);
  // Each TA1 error becomes one row: the message numbers the error, Name and DataElement point at
  // ISA/ISA13, the level and stored code are 1, and the reference is empty.
  EXPECT_EQ(
      ErrorLog(),
      "Interchange rejected: error 1 in the envelope|ISA|ISA13|000000123|1|000000123|0||1|\n"
      "Interchange rejected: error 2 in the envelope|ISA|ISA13|000000123|1|000000123|0||1|\n");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM ClaimBatches WHERE FileReportXML IS NOT NULL"), "0|\n");
}

// A Notification is announced as a QVL file first. It then raises one event per item, but unlike
// other kinds it is saved as no file.
TEST_F(ReceiveFixture, NotificationItemsBecomeErrorLogRowsWithTheirStoredCodes) {
  Queue(CodesNotification());
  ASSERT_TRUE(Receive());
  // The stored codes follow one rule: a message that contains "rejected as a duplicate claim" in
  // any case becomes 2, whatever its ErrorCode. Otherwise ErrorCode 0 becomes 1, and any other
  // code or a missing one becomes 0. So CLM-1 goes 0→2, CLM-2 7→2, CLM-3 0→1, CLM-4 1→0, and CLM-5
  // with no code →0.
  EXPECT_EQ(listener->lines,
            Lines({"start", "download 1 False", "file 000000123 QVL",
                   "notification 000000123 CLM-1 2", "notification 000000123 CLM-2 2",
                   "notification 000000123 CLM-3 1", "notification 000000123 CLM-4 0",
                   "notification 000000123 CLM-5 0", "mark", "start", "download 0 False", "end"}));
  // Texts are stored as they came, quotes and SQL included, cut to their columns.
  const std::string cut = kLongMessage.substr(0, 255);
  EXPECT_EQ(
      ErrorLog(),
      "Payer says: this claim is rejected as a duplicate claim, see 1001|NM109|NM109|"
      "NM1*82*1*REYES|2|000000123|0|CLM-1|2|\n"
      "CLAIM IS REJECTED AS A DUPLICATE CLAIM|NM109|NM109|NM1*82*1*REYES|2|000000123|0|CLM-2|2|\n"
      "Invalid NPI check digit|NM109|NM109|NM1*82*1*REYES|2|000000123|0|CLM-3|1|\n"
      "Claim accepted|NM109|NM109|NM1*82*1*REYES|2|000000123|0|CLM-4|0|\n" +
          cut + "|NM109|NM109|NM1*82*1*REYES|2|000000123|0|CLM-5|0|\n");
  // The ErrorLog table still existing shows the message text was stored as data, not run as SQL.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ErrorLog'"), "1|\n");

  // The file report lands on the later of the two batches with its control number.
  EXPECT_EQ(Rows("SELECT BatchID FROM ClaimBatches WHERE FileReportXML IS NOT NULL"), "2|\n");
  const std::string report = Scalar("SELECT FileReportXML FROM ClaimBatches WHERE BatchID = 2");
  // The report must start with its FileInfo element, and it holds the control number and each
  // claim's reference.
  EXPECT_EQ(report.rfind("<FileReport><FileInfo FileID=\"5501\"", 0), 0u) << report;
  EXPECT_NE(report.find("ControlNumber=\"000000123\""), std::string::npos);
  EXPECT_NE(report.find("Claim_Number=\"CLM-5\""), std::string::npos);
  EXPECT_TRUE(!FolderExists(CReceiveFiles::ReceivedFilesFolder()) ||
              std::filesystem::is_empty(CReceiveFiles::ReceivedFilesFolder()))
      << "notifications are not saved as files";
}

// The first item lacks IntCtrlNumber, DocumentID, ReferenceNumber and ErrorCode, and those columns
// read empty with code 0. The second item overruns every column. The expected cuts are: Name and
// DataElement at 50, ErrorData at 255, IntCtrlNumber at 20, DocumentID at 15 and ReferenceNumber
// at 30. ErrorLevel is kept as text ("Fatal level"), and ErrorCode 0 is stored as 1.
TEST_F(ReceiveFixture, MissingOptionalValuesReadEmptyAndLongValuesAreCut) {
  const std::string long_name(60, 'N');
  const std::string long_reference(40, 'R');
  Queue(
      "<Notification Interchange=\"000000124\" Report=\"0\">"
      "<Error ErrorMessage=\"no optional values\" Name=\"a\" DataElement=\"b\" ErrorData=\"c\" "
      "ErrorLevel=\"3\"/>"
      "<Error IntCtrlNumber=\"" +
      std::string(25, '9') + "\" DocumentID=\"" + std::string(20, 'D') + "\" ReferenceNumber=\"" +
      long_reference + "\" ErrorCode=\"0\" ErrorMessage=\"long\" Name=\"" + long_name +
      "\" DataElement=\"" + long_name + "\" ErrorData=\"" + std::string(300, 'E') +
      "\" ErrorLevel=\"Fatal level\"/></Notification>");
  ASSERT_TRUE(Receive());
  EXPECT_EQ(ErrorLog(),
            "no optional values|a|b|c|3||||0|\n"
            "long|" +
                long_name.substr(0, 50) + "|" + long_name.substr(0, 50) + "|" +
                std::string(255, 'E') + "|Fatal level|" + std::string(20, '9') + "|" +
                std::string(15, 'D') + "|" + long_reference.substr(0, 30) + "|1|\n");
  // Only the database rows are cut. The event carries the full 25-digit control number and the
  // 40-character reference.
  EXPECT_NE(std::find(listener->lines.begin(), listener->lines.end(),
                      "notification " + std::string(25, '9') + " " + long_reference + " 1"),
            listener->lines.end())
      << "events carry the values as they came";
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM ClaimBatches WHERE FileReportXML IS NOT NULL"), "0|\n");
}

// Report="0" in the previous test and an unmatched or empty report number here all leave every
// batch's FileReportXML NULL.
TEST_F(ReceiveFixture, AReportThatMatchesNoBatchChangesNothingAndTheCallGoesOn) {
  // No batch carries 000000999; an empty number must not find the batch that has none.
  Queue("<Notification Interchange=\"000000999\"/>");
  // An empty ReportInterchange must not match batch 4, whose control number is the empty string.
  Queue("<Notification Interchange=\"000000124\" ReportInterchange=\"\"/>");
  // A message after the unmatched reports is still saved and acknowledged, which shows the miss
  // did not stop the call.
  Queue("<TA1 Interchange=\"000000124\" ControlNumber=\"000000905\"/>");
  ASSERT_TRUE(Receive());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM ClaimBatches WHERE FileReportXML IS NOT NULL"), "0|\n");
  EXPECT_TRUE(FileExists(RecFile("TA1_000000905.TXT")));
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
}

// DocCode QVLCATALOG makes the message be acknowledged without any announcement, file, ErrorLog
// row or report.
TEST_F(ReceiveFixture, OtherDocumentsAreOnlyMarkedDownloaded) {
  Queue(
      "<Notification Interchange=\"000000123\" DocCode=\"QVLCATALOG\">"
      "<Error ErrorMessage=\"m\" Name=\"n\" DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"1\"/>"
      "</Notification>");
  ASSERT_TRUE(Receive());
  EXPECT_EQ(listener->lines,
            Lines({"start", "download 1 False", "mark", "start", "download 0 False", "end"}));
  EXPECT_EQ(Snapshot(), "" + Rows("SELECT BatchID, Status, FileReportXML FROM ClaimBatches"));
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
}

// The first run stores 6 rows: 5 from the notification's items plus 1 from the TA1's single error.
// The second run of the same messages must leave the same rows and reports, though it repeats
// every event.
TEST_F(ReceiveFixture, ReplayingTheSameAcknowledgementsChangesNothing) {
  const std::string notification = CodesNotification();
  const std::string ta1 =
      "<TA1 Interchange=\"000000124\" ControlNumber=\"000000906\" Errors=\"1\"/>";
  Queue(notification);
  Queue(ta1);
  ASSERT_TRUE(Receive());
  const std::string after_first = Snapshot();
  const auto first_events = listener->lines;
  ASSERT_EQ(Rows("SELECT COUNT(*) FROM ErrorLog"), "6|\n");

  // The clearinghouse offers the very same messages again.
  Queue(notification);
  Queue(ta1);
  listener->lines.clear();
  ASSERT_TRUE(Receive());
  EXPECT_EQ(Snapshot(), after_first);
  EXPECT_EQ(listener->lines, first_events) << "the listeners hear about every item again";
}

// Two identical items in one message become two rows, so matching rows are not merged within a
// message. The second run still leaves 2, so a replay adds none.
TEST_F(ReceiveFixture, IdenticalItemsOfOneMessageAreEachStoredOnce) {
  const std::string item =
      "<Error IntCtrlNumber=\"000000124\" ReferenceNumber=\"CLM-9\" ErrorCode=\"0\" "
      "ErrorMessage=\"same\" Name=\"n\" DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"1\"/>";
  const std::string twice =
      "<Notification Interchange=\"000000124\">" + item + item + "</Notification>";
  Queue(twice);
  ASSERT_TRUE(Receive());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM ErrorLog"), "2|\n");
  Queue(twice);
  ASSERT_TRUE(Receive());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM ErrorLog"), "2|\n");
}

// Each case cancels at one event line and checks that ReceiveFiles returns false. The count still
// reflects the one download, and OnEndReceiving is never heard. Because the acknowledging request
// is never sent, the message stays waiting. A following run must then end with exactly the 5 rows
// and batch 2's report.
TEST_F(ReceiveFixture, CancellingLeavesTheMessageToComeAgainWithoutDoubleRows) {
  struct Case {
    const char* cancel_at;
    std::vector<std::string> events;  // of the cancelled call
  };
  // Cancelling at "mark" shows that marking alone acknowledges nothing: the acknowledgement goes
  // out only with the next cycle's request.
  const std::vector<Case> cases = {
      {"notification 000000123 CLM-2 2",
       Lines({"start", "download 1 False", "file 000000123 QVL", "notification 000000123 CLM-1 2",
              "notification 000000123 CLM-2 2"})},
      {"mark",
       Lines({"start", "download 1 False", "file 000000123 QVL", "notification 000000123 CLM-1 2",
              "notification 000000123 CLM-2 2", "notification 000000123 CLM-3 1",
              "notification 000000123 CLM-4 0", "notification 000000123 CLM-5 0", "mark"})},
      {"file 000000123 QVL", Lines({"start", "download 1 False", "file 000000123 QVL"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancel_at);
    // Clearing rows and reports before each case keeps the counts and the batch check independent
    // of the previous case.
    Db().Execute("DELETE FROM ErrorLog");
    Db().Execute("UPDATE ClaimBatches SET FileReportXML = NULL");
    Queue(CodesNotification());
    listener->lines.clear();
    listener->cancel_when = [&](const std::string& line) { return line == c.cancel_at; };
    long count = 0;
    EXPECT_FALSE(Receive(count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(listener->lines, c.events) << "no OnEndReceiving after a cancel";
    EXPECT_EQ(sim.WaitingMessages(kUser).size(), 1u) << "not acknowledged";

    listener->cancel_when = nullptr;
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ErrorLog"), "5|\n");
    EXPECT_EQ(Rows("SELECT BatchID FROM ClaimBatches WHERE FileReportXML IS NOT NULL"), "2|\n");
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  }
}

// The undisturbed run gives the reference snapshot. Each loop then restores the same starting
// state, kills a child at one step and replays in the parent.
TEST_F(ReceiveFixture, AProcessKilledAtAnyStepLeavesAReplayThatEndsAsOneCleanRun) {
  // The outcome of one undisturbed run, for comparison.
  const std::string notification = CodesNotification();
  const std::string ta1 =
      "<TA1 Interchange=\"000000124\" ControlNumber=\"000000907\" Errors=\"1\"/>";
  Queue(notification);
  Queue(ta1);
  ASSERT_TRUE(Receive());
  const std::string clean = Snapshot();

  for (const char* step : {"file 000000123 QVL", "notification 000000123 CLM-3 1",
                           "ta1 000000907 000000124 1", "mark", "end"}) {
    SCOPED_TRACE(step);
    Db().Execute("DELETE FROM ErrorLog");
    Db().Execute("UPDATE ClaimBatches SET FileReportXML = NULL");
    std::filesystem::remove_all(CReceiveFiles::ReceivedFilesFolder());
    Queue(notification);
    Queue(ta1);
    ASSERT_TRUE(ReceiveAndDie([&](const std::string& line) { return line == step; }));
    // At "end" the second cycle has already sent the acknowledging request, so both messages may
    // be gone by then. At every earlier step both must still be waiting.
    if (std::string(step) != "end") {
      EXPECT_EQ(sim.WaitingMessages(kUser).size(), 2u) << "nothing acknowledged yet";
    }
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Snapshot(), clean);
    // The folder is removed before each step, so this checks that the replay wrote the TA1 file
    // again.
    EXPECT_TRUE(FileExists(RecFile("TA1_000000907.TXT")));
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  }
}

// Both children use receivers made directly, with no listener. The seven rows (5 notification
// items plus 2 TA1 errors) must appear once each, however the two processes interleave.
TEST_F(ReceiveFixture, TwoProcessesReceivingAtOnceStoreEachRowOnce) {
  Queue(CodesNotification());
  Queue("<TA1 Interchange=\"000000124\" ControlNumber=\"000000908\" Errors=\"2\"/>");
  const auto receive = [] {
    long count = 0;
    CReceiveFiles().ReceiveFiles(count);
    return 0;
  };
  const pid_t children[] = {ForkRunning(receive), ForkRunning(receive)};
  for (pid_t child : children) EXPECT_EQ(WaitFor(child), 0);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM ErrorLog"), "7|\n");
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
}

// Every '.' and '/' in the Set and ControlNumber becomes '_'. So "../x" becomes "___x" and
// "../../evil" becomes "______evil", giving "___x" + "_" + "______evil". Set takes the place of
// the default 277 kind.
TEST_F(ReceiveFixture, FileNamesFromTheServerStayInsideRecFiles) {
  Queue("<Status Interchange=\"000000123\" ControlNumber=\"../../evil\" Set=\"../x\"/>");
  ASSERT_TRUE(Receive());
  EXPECT_TRUE(FileExists(RecFile("___x_______evil.TXT")));
  EXPECT_EQ(listener->lines[2], "file ../../evil ../x") << "events carry the values as they came";
  EXPECT_FALSE(FileExists(home.File("evil.TXT")));
}

// The second item lacks ErrorLevel. The call fails with kInvalidUseOfNull, and even the first,
// complete item leaves no row, so one message's rows are written all or nothing.
TEST_F(ReceiveFixture, AnItemWithoutARequiredValueFailsTheCallAndWritesNothingOfItsMessage) {
  Queue(
      "<Notification Interchange=\"000000123\">"
      "<Error ErrorMessage=\"fine\" Name=\"n\" DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"1\"/>"
      "<Error ErrorMessage=\"no level\" Name=\"n\" DataElement=\"d\" ErrorData=\"e\"/>"
      "</Notification>");
  const AutomationError error = ErrorOf([&] { Receive(); });
  EXPECT_EQ(error.number(), kInvalidUseOfNull);
  // The source names the failing routine and then the entry point, joined by "->".
  EXPECT_EQ(error.source(), "SaveNotificationErrors->ReceiveFiles");
  EXPECT_EQ(Snapshot(), Rows("SELECT BatchID, Status, FileReportXML FROM ClaimBatches"));
  EXPECT_EQ(sim.WaitingMessages(kUser).size(), 1u);
}

// An error thrown by a listener reaches the caller with its number and description kept and
// "->ReceiveFiles" added to its source.
TEST_F(ReceiveFixture, AnErrorInAListenerEndsTheCallAndLeavesTheMessageWaiting) {
  struct Failing : Listener {
    void OnFxAcknowledgement(const std::string&, bool&) override {
      throw AutomationError(kObjectNotSet, "Listener", "no batch object");
    }
  };
  auto failing = std::make_shared<Failing>();
  Queue("<FA Interchange=\"000000123\" ControlNumber=\"000000909\"/>");
  CReceiveFiles receiver;
  receiver.SetEventHandler(failing);
  long count = 0;
  const AutomationError error = ErrorOf([&] { receiver.ReceiveFiles(count); });
  EXPECT_EQ(error.number(), kObjectNotSet);
  EXPECT_EQ(error.source(), "Listener->ReceiveFiles");
  EXPECT_EQ(error.description(), "no batch object");
  // No 997 file exists, so the FA is announced before its file is written, and a failing listener
  // prevents the save.
  EXPECT_FALSE(FileExists(RecFile("997_000000909.TXT")));
  EXPECT_EQ(sim.WaitingMessages(kUser).size(), 1u);
}

// Each case sets one simulator fault. An HTTP 500, a refused connection, or an EC/ED pair in the
// reply all become kAckReceiveFailed; a reply that is not XML becomes kAckInvalidServerResponse,
// raised from CFileTransfer. With EC/ED the description gets "\r\nErrorCode: N, ErrorDescription:
// text" appended.
TEST_F(ReceiveFixture, ServerFailuresReachTheCallerWithTheirNumbers) {
  struct Case {
    std::map<std::string, std::string> faults;
    std::int32_t number;
    const char* source;
    const char* description;
  };
  const std::vector<Case> cases = {
      {{{"Status", "500"}},
       kAckReceiveFailed,
       "CReceiveFiles->ReceiveFiles",
       "Error receiving files from Server!"},
      {{{"Refuse", "1"}},
       kAckReceiveFailed,
       "CReceiveFiles->ReceiveFiles",
       "Error receiving files from Server!"},
      {{{"NotXml", "1"}},
       kAckInvalidServerResponse,
       "CFileTransfer.ReceiveFiles->ReceiveFiles",
       "Invalid Server Response"},
      {{{"EC", "5"}, {"ED", "The user name does not match the account"}},
       kAckReceiveFailed,
       "CReceiveFiles->ReceiveFiles",
       "Error receiving files from Server!\r\nErrorCode: 5, ErrorDescription: The user name "
       "does not match the account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    sim.SetFaults(c.faults);
    listener->lines.clear();
    const AutomationError error = ErrorOf([&] { Receive(); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.source(), c.source);
    EXPECT_EQ(error.description(), c.description);
    // Only "start" is heard, so no download event fires for a failed request.
    EXPECT_EQ(listener->lines, Lines({"start"})) << "no event for an error";
    // Faults are cleared at the end of each case so the next case sees only its own fault.
    sim.ClearFaults();
  }
}

namespace {

// A broker that answers with scripted replies, for replies the simulator never sends.
class ScriptedBroker : public halcyra::connector::broker::VEVidUvuZovuzov {
 public:
  // These are static because a new broker instance is created for each receiver. The test loads
  // replies before the call and reads requests after it.
  static inline std::deque<std::string> replies;
  static inline std::vector<std::string> requests;
  bool SendRequest(long, std::string& body, int& error_number) override {
    requests.push_back(body);
    error_number = 0;
    // When no scripted reply is left, it answers with an empty list that says no more messages,
    // which ends any exchange.
    body = replies.empty() ? "<DirList MoreMsgs=\"False\"/>" : replies.front();
    if (!replies.empty()) replies.pop_front();
    return true;
  }
};

// A complete TA1 message whose header control number is 000000901 and whose TA1 segment names
// interchange 000000123. It yields the event "ta1 000000901 000000123 0".
const std::string kTa1Envelope =
    "<Envelope><Header MsgDocID=\"0\" MsgControlNumber=\"000000901\"/><Body RowDelimiter=\"~\">"
    "<Segment Text=\"ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*593456789      "
    "*260105*1410*U*00401*000000901*0*P*:\"/><Segment Text=\"TA1*000000123*260105*1403*A*000\"/>"
    "<Segment Text=\"IEA*0*000000901\"/></Body></Envelope>";

}  // namespace

TEST_F(ReceiveFixture, MalformedRepliesFailWithTheErrorOfWhatIsMissing) {
  // ScopedHostClass registers a factory under the broker's kProgId for the length of the test, so
  // every receiver created in it gets a ScriptedBroker.
  ScopedHostClass broker(halcyra::connector::broker::VEVidUvuZovuzov::kProgId,
                         [] { return std::make_shared<ScriptedBroker>(); });
  struct Case {
    const char* reply;
    std::int32_t number;
  };
  const std::string short_body =
      "<R MoreMsgs=\"False\"><M MsgID=\"1\"><Envelope><Header MsgDocID=\"0\"/><Body>"
      "<Segment Text=\"ISA*00\"/><Segment Text=\"TA1*1\"/></Body></Envelope></M></R>";
  // Each reply lacks or spoils one part, and the expected number says which. A missing MoreMsgs or
  // MsgID gives kInvalidUseOfNull; a MoreMsgs of "maybe" gives kTypeMismatch. A message with no
  // Envelope gives kObjectNotSet, and segments too short for their fields give
  // kSubscriptOutOfRange.
  const std::vector<Case> cases = {
      {"<R/>", kInvalidUseOfNull},
      {"<R MoreMsgs=\"maybe\"/>", kTypeMismatch},
      {"<R MoreMsgs=\"False\"><M><Envelope/></M></R>", kInvalidUseOfNull},
      {"<R MoreMsgs=\"False\"><M MsgID=\"1\"/></R>", kObjectNotSet},
      {short_body.c_str(), kSubscriptOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ScriptedBroker::replies = {c.reply};
    EXPECT_EQ(ErrorOf([&] { Receive(); }).number(), c.number);
  }
}

TEST_F(ReceiveFixture, ARepliesVerdictMayBeANumberAndAnEmptyReplyEndsTheExchange) {
  ScopedHostClass broker(halcyra::connector::broker::VEVidUvuZovuzov::kProgId,
                         [] { return std::make_shared<ScriptedBroker>(); });
  ScriptedBroker::requests.clear();
  // "1" means more; the next reply lists nothing yet still says more: that ends it.
  ScriptedBroker::replies = {"<R MoreMsgs=\"1\"><M MsgID=\"7\">" + kTa1Envelope + "</M></R>",
                             "<R MoreMsgs=\"-1\"/>", "<R MoreMsgs=\"True\"/>"};
  // The first reply's "1" reads as more, giving "download 1 True". The second reply, "-1", also
  // reads as more but lists nothing, giving "download 0 True", and the exchange ends there. So the
  // third, "True" reply is never requested.
  long count = 0;
  ASSERT_TRUE(Receive(count));
  EXPECT_EQ(listener->lines, Lines({"start", "download 1 True", "ta1 000000901 000000123 0", "mark",
                                    "start", "download 0 True", "end"}));
  ASSERT_EQ(ScriptedBroker::requests.size(), 2u);
  // The second request echoes the first reply's verdict as MM="True" and acknowledges message 7.
  EXPECT_EQ(ScriptedBroker::requests[1],
            "<RQ><RH UN=\"practice1\" SZ=\"200\" MM=\"True\" CP=\"1\"/><MsgIDs><Msg ID=\"7\"/>"
            "</MsgIDs></RQ>");
}
