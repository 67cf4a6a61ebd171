// `send-receive` applying the 999 and 277CA that answer the golden 5010 interchange
// (batch 1 made into it: ISA13 000000123, claims PCN1..PCN4 in sets 0001..0004), in
// every order, delivered again, malformed, and killed (SIGKILL) at each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "AccountSettings.h"
#include "DemoInstallation.h"
#include "GoldenSegments.h"
#include "PracticeSimulator.h"
#include "RunProgram.h"
#include "connector/envelope/QvlEnvelope.h"

namespace {

constexpr const char* kGoldenControl = "000000123";
// What the TA1, the 999 and the 277CA together give batch 1, whatever their order.
constexpr const char* kFinal = "1 X: P X X D\n";

// An X12 message as the clearinghouse lists it.
std::string EnvelopeOf(const std::vector<std::string>& segments, const std::string& control) {
  halcyra::connector::envelope::QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("0");
  envelope.Header().SetMsgDateTime("20261216 09:10:00");
  envelope.Header().SetMsgUserName(kUser);
  envelope.Header().SetMsgControlNumber(control);
  envelope.Body().SetBodyRowDelimiter("~");
  std::size_t size = 0;
  for (const std::string& text : segments) {
    envelope.Body().AddSegment().SetSegmentText(text);
    size += text.size() + 1;
  }
  envelope.Body().SetBodySize(std::to_string(size));
  return envelope.EnvelopeXML();
}

std::string Isa(const std::string& control) {
  return "ISA*00*          *00*          *ZZ*870123456      *ZZ*12345          *261216*0910*^*"
         "00501*" +
         control + "*0*P*:";
}

// A later 277CA: claim PCN2, corrected, accepted after all.
std::vector<std::string> NewerClaimAcknowledgement() {
  return {Isa("000000503"),
          "GS*HN*870123456*HARBORAPP*20261217*0910*503*X*005010X214",
          "ST*277*0001*005010X214",
          "BHT*0085*08*277CA000000503*20261217*0910*TH",
          "HL*1**20*1",
          "NM1*PR*2*HALCYRA CLEARINGHOUSE*****46*870123456",
          "TRN*1*277CA000000503",
          "HL*2*1*21*1",
          "NM1*41*2*HARBOR FAMILY PRACTICE*****46*12345",
          "TRN*2*000000123",
          "STC*A1:19*20261217*WQ*310",
          "QTY*90*1",
          "HL*3*2*19*1",
          "NM1*85*1*DOE*JANE*Q***XX*1234567893",
          "HL*4*3*PT",
          "NM1*QC*1*GREEN*LILY****MI*ACM501",
          "TRN*2*PCN2",
          "STC*A2:20*20261217*WQ*310",
          "REF*1K*CH2026121700002",
          "REF*D9*TRC000000123-2",
          "SE*19*0001",
          "GE*1*503",
          "IEA*1*000000503"};
}

// A 999 for the golden group: one IK5 status per set (sets 0001..), then AK9.
std::string ImplementationAcknowledgement(const std::vector<std::string>& sets,
                                          const std::string& ak9) {
  std::vector<std::string> segments = {Isa("000000510"),
                                       "GS*FA*870123456*HARBORAPP*20261216*0910*510*X*005010X231A1",
                                       "ST*999*0001*005010X231A1", "AK1*HC*123*005010X222A1"};
  for (std::size_t i = 0; i < sets.size(); ++i) {
    segments.push_back("AK2*837*000" + std::to_string(i + 1) + "*005010X222A1");
    segments.push_back("IK5*" + sets[i]);
  }
  segments.push_back(ak9);
  segments.push_back("SE*" + std::to_string(segments.size() - 1) + "*0001");
  segments.push_back("GE*1*510");
  segments.push_back("IEA*1*000000510");
  return EnvelopeOf(segments, "510");
}

// The messages of the cases by name.
std::map<std::string, std::string> Messages() {
  std::vector<std::string> malformed = GoldenSegments("acknowledgement999.x12");
  malformed.erase(std::find_if(malformed.begin(), malformed.end(),
                               [](const std::string& s) { return s.rfind("AK9", 0) == 0; }));
  // Sets 0001 and 0003 rejected: PCN1 has a 277CA result as well.
  std::vector<std::string> two_sets = GoldenSegments("acknowledgement999.x12");
  *std::find(two_sets.begin(), two_sets.end(), std::string("IK5*A")) = "IK5*R*5";
  *std::find(two_sets.begin(), two_sets.end(), std::string("AK9*P*4*4*3")) = "AK9*P*4*4*2";
  std::vector<std::string> unknown = GoldenSegments("acknowledgement277ca.x12");
  std::replace(unknown.begin(), unknown.end(), std::string("TRN*2*000000123"),
               std::string("TRN*2*000000999"));
  return {
      {"TA1",
       EnvelopeOf({Isa("000000500"), "TA1*000000123*261216*0905*A*000", "IEA*0*000000500"}, "500")},
      {"999", EnvelopeOf(GoldenSegments("acknowledgement999.x12"), "501")},
      {"277", EnvelopeOf(GoldenSegments("acknowledgement277ca.x12"), "502")},
      {"277-newer", EnvelopeOf(NewerClaimAcknowledgement(), "503")},
      {"999-malformed", EnvelopeOf(malformed, "504")},
      {"999-two-sets", EnvelopeOf(two_sets, "506")},
      {"277-unknown-batch", EnvelopeOf(unknown, "505")},
  };
}

// The copy of the interchange sent: its sets and the claims inside.
constexpr const char* kSentCopy =
    "<DATA><ISA ISA00=\"ISA\" ISA13=\"000000123\"/><GS GS00=\"GS\" GS06=\"123\"/>"
    "<ST ST00=\"ST\" ST02=\"0001\"/><HL HL00=\"HL\"><CLM CLM00=\"CLM\" CLM01=\"PCN1\"/></HL>"
    "<SE SE00=\"SE\"/><ST ST00=\"ST\" ST02=\"0002\"/><HL HL00=\"HL\"><HL HL00=\"HL\">"
    "<CLM CLM00=\"CLM\" CLM01=\"PCN2\"/></HL></HL><SE SE00=\"SE\"/>"
    "<ST ST00=\"ST\" ST02=\"0003\"/><HL HL00=\"HL\"><CLM CLM00=\"CLM\" CLM01=\"PCN3\"/></HL>"
    "<SE SE00=\"SE\"/><ST ST00=\"ST\" ST02=\"0004\"/><HL HL00=\"HL\"><CLM CLM00=\"CLM\" "
    "CLM01=\"PCN4\"/></HL><SE SE00=\"SE\"/><GE GE00=\"GE\"/><IEA IEA00=\"IEA\"/></DATA>";

struct Golden5010 : ::testing::Test, DemoInstallation {
  PracticeSimulator sim;
  std::map<std::string, std::string> messages = Messages();

  Golden5010() : DemoInstallation(kTwelveClaimsWithRejections) {
    WriteAccountSettings(sim, {.lan = true});
    Reset();
  }

  // Batch 1 sent as the golden interchange, waiting for its answers; nothing applied.
  void Reset(bool with_copy = true) {
    auto db = Db();
    db.Execute(
        "UPDATE ClaimBatches SET Status = 'W', InterchangeControlNumber = ?, "
        "FileReportXML = NULL WHERE BatchID = 1",
        {kGoldenControl});
    long number = 1;
    for (const std::string& id : ClaimIds())
      db.Execute(
          "UPDATE Claims SET Status = 'W', InterchangeControlNumber = ?, ClaimNumber = ? "
          "WHERE ClaimID = ?",
          {kGoldenControl, "PCN" + std::to_string(number++), std::stoll(id)});
    db.Execute("DELETE FROM ErrorLog");
    db.Execute("DELETE FROM Message");
    if (Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'AppliedNotifications'") == "1")
      db.Execute("DELETE FROM AppliedNotifications");
    if (with_copy)
      db.Execute(
          "INSERT INTO Message (Username, DocNo, DocID, Body, MsgDate, CreationDate, "
          "StatusID, IncMsg) VALUES (?, (SELECT BatchNumber FROM ClaimBatches WHERE "
          "BatchID = 1), 1, ?, Now(), Now(), 2, 0)",
          {std::string(kUser), std::string(kSentCopy)});
  }
  std::vector<std::string> ClaimIds() {
    std::vector<std::string> ids;
    for (auto rows = Db().OpenRecordset("SELECT ClaimID FROM Claims WHERE BatchID = 1 ORDER BY "
                                        "ClaimID");
         !rows.IsEOF(); rows.MoveNext())
      ids.push_back(rows.Field(0));
    return ids;
  }
  void Queue(const std::vector<std::string>& names) {
    for (const std::string& name : names) sim.PutMessage(kUser, messages.at(name));
  }
  ProgramRun Run(const std::string& command, const EnvChanges& env = {}) {
    return RunInHome(home.path(), command, {}, env);
  }
  std::string Batch1() { return Statuses().substr(0, Statuses().find('\n') + 1); }
  // Everything applying may write, with dates.
  std::string Snapshot() {
    std::string text;
    for (const char* sql :
         {"SELECT BatchID, Status, StatusDate, FileReportXML FROM ClaimBatches ORDER BY BatchID",
          "SELECT ClaimID, Status, StatusDate FROM Claims ORDER BY ClaimID",
          "SELECT * FROM ErrorLog ORDER BY ErrorLogID",
          "SELECT Identity, Item, ReferenceNumber, Status, Rank FROM AppliedNotifications ORDER "
          "BY Seq"})
      for (auto rows = Db().OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext()) {
        for (int i = 0; i < rows.FieldCount(); ++i) text += rows.Field(i) + "|";
        text += "\n";
      }
    return text;
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// Every order of TA1, 999 and 277CA, and each order delivered twice, ends the same.
TEST_F(Golden5010, EveryOrderGivesTheSameStatuses) {
  std::vector<std::string> order = {"277", "999", "TA1"};
  std::sort(order.begin(), order.end());
  do {
    for (int times : {1, 2}) {
      std::vector<std::string> arrive;
      for (int i = 0; i < times; ++i) arrive.insert(arrive.end(), order.begin(), order.end());
      std::string trace;
      for (const std::string& name : arrive) trace += name + " ";
      SCOPED_TRACE(trace);
      Reset();
      Queue(arrive);
      const ProgramRun run = Run("send-receive --console");
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(Batch1(), kFinal);
      // Each claim result and each rejected claim's reason written once.
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE Name = 'STC'"), "3");
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE Name = 'IK5' AND ReferenceNumber = "
                       "'PCN3'"),
                "1");
      EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// What a 999 alone (after the TA1) does to the batch and its claims, by its codes.
TEST_F(Golden5010, TheCodesOfA999MoveTheBatchAndItsClaims) {
  const struct {
    const char* name;
    std::string message;
    const char* statuses;
    const char* report;  // whether the batch gets the 999 as its report
  } cases[] = {
      {"accepted", ImplementationAcknowledgement({"A", "A", "A", "A"}, "AK9*A*4*4*4"),
       "1 V: V V V V\n", "0"},
      {"accepted, no sets listed", ImplementationAcknowledgement({}, "AK9*A*4*4*4"),
       "1 V: V V V V\n", "0"},
      {"accepted with errors",
       ImplementationAcknowledgement({"A", "E*I5", "A", "A"}, "AK9*E*4*4*4"), "1 V: V V V V\n",
       "1"},
      {"set 0003 rejected", ImplementationAcknowledgement({"A", "A", "R*5", "A"}, "AK9*P*4*4*3"),
       "1 X: V V X V\n", "1"},
      {"sets 0002 and 0004 rejected",
       ImplementationAcknowledgement({"A", "R*5", "A", "X*5"}, "AK9*P*4*4*2"), "1 X: V X V X\n",
       "1"},
      {"group rejected, no set listed", ImplementationAcknowledgement({}, "AK9*R*4*4*0*5"),
       "1 X: X X X X\n", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Queue({"TA1"});
    sim.PutMessage(kUser, c.message);
    const ProgramRun run = Run("send-receive --console --progress");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(Contains(run.output, "not applied")) << run.output;
    EXPECT_EQ(Batch1(), c.statuses);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ClaimBatches WHERE BatchID = 1 AND FileReportXML LIKE "
                     "'%Implementation Acknowledgement (999)%'"),
              c.report);
  }
}

// A claim result comes after the 999 in the logical order: a claim of a rejected set
// that the 277CA accepted is accepted, whichever arrived last.
TEST_F(Golden5010, AClaimResultOutranksTheRejectionOfItsSet) {
  for (const std::vector<std::string>& arrive :
       {std::vector<std::string>{"TA1", "277", "999-two-sets"},
        {"277", "999-two-sets", "TA1"},
        {"999-two-sets", "TA1", "277"}}) {
    SCOPED_TRACE(arrive[0] + " " + arrive[1] + " " + arrive[2]);
    Reset();
    Queue(arrive);
    ASSERT_EQ(Run("send-receive --console").status, 0);
    EXPECT_EQ(Batch1(), kFinal);
  }
}

// A ledger written before 999s were applied has no ranks: it gets them, and keeps
// what it recorded.
TEST_F(Golden5010, ALedgerWithoutRanksIsCarriedOn) {
  Db().ExecuteScript(
      "DROP TABLE IF EXISTS AppliedNotifications;"
      "CREATE TABLE AppliedNotifications (Seq INTEGER PRIMARY KEY AUTOINCREMENT, Identity "
      "VARCHAR(64) NOT NULL, Item INTEGER NOT NULL, IntCtrlNumber VARCHAR(20), ReferenceNumber "
      "VARCHAR(38), Status VARCHAR(1), AppliedDate DATETIME, UNIQUE (Identity, Item));"
      "INSERT INTO AppliedNotifications (Identity, Item, IntCtrlNumber, ReferenceNumber, Status) "
      "VALUES ('older', 0, '000000777', 'OLD1', 'P');");
  Queue({"277", "999", "TA1"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  EXPECT_EQ(Batch1(), kFinal);
  EXPECT_EQ(Scalar("SELECT Rank FROM AppliedNotifications WHERE Identity = 'older'"), "2");
}

TEST_F(Golden5010, TheSameAcknowledgementsAgainChangeNothing) {
  Queue({"TA1", "999", "277"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  ASSERT_EQ(Batch1(), kFinal);
  const std::string applied = Snapshot();
  Queue({"999", "277", "TA1"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  EXPECT_EQ(Snapshot(), applied);
  // A newer result moves the claim; the older one again does not turn it back.
  Queue({"277-newer", "277"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  EXPECT_EQ(Batch1(), "1 X: P P X D\n");
  Queue({"999", "277"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  EXPECT_EQ(Batch1(), "1 X: P P X D\n");
}

// Without the copy of the interchange sent, the 999 cannot tell its sets' claims:
// every claim without a claim result is rejected, with the reason.
TEST_F(Golden5010, ARejectedSetWithoutTheSentCopyRejectsEveryClaimWithoutAResult) {
  for (const std::vector<std::string>& arrive :
       {std::vector<std::string>{"TA1", "999", "277"}, {"277", "999", "TA1"}}) {
    SCOPED_TRACE(arrive[0]);
    Reset(/*with_copy=*/false);
    Queue(arrive);
    ASSERT_EQ(Run("send-receive --console").status, 0);
    EXPECT_EQ(Batch1(), "1 X: P X X D\n");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE Name = 'IK5' AND Message LIKE "
                     "'%not on file%'"),
              arrive[0] == "TA1" ? "4" : "1");
  }
}

TEST_F(Golden5010, MalformedAndUnknownAcknowledgementsAreReportedAndChangeNothing) {
  Queue({"TA1"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  const std::string before = Snapshot();
  Queue({"999-malformed", "277-unknown-batch"});
  // Each on one line of the status window (standard error with --progress).
  const ProgramRun run = Run("send-receive --console --progress");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Batch1(), "1 V: V V V V\n");
  EXPECT_TRUE(Contains(run.output, "999 000000501 not applied: the 999 has no AK9")) << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "277 000000502 not applied: it names interchange 000000999, which no "
                       "claim batch carries"))
      << run.output;
  // Saved for a person to look at, and acknowledged: they do not come again.
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  std::string saved;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
    saved += entry.path().filename().string() + " ";
  EXPECT_TRUE(Contains(saved, "999_000000501.TXT")) << saved;
  EXPECT_TRUE(Contains(saved, "277_000000502.TXT")) << saved;
}

TEST_F(Golden5010, KilledAtEachStepItFinishesOnTheNextRun) {
  const char* points[] = {
      "apply-notification#2",  // in the middle of the 277CA's claims, before the TA1
      "apply-ta1",             // the TA1 replaying them
      "apply-999",             // the 999 rejecting set 0003
      "receive-before-ack",    // everything applied, nothing acknowledged
  };
  for (const char* point : points) {
    SCOPED_TRACE(point);
    Reset();
    Queue({"277", "TA1", "999"});
    ProgramRun run = Run("send-receive --console", {{"HALCYRA_STOP_AT", point}});
    ASSERT_EQ(run.status, 128 + 9) << run.output;
    run = Run("send-receive --console");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Batch1(), kFinal);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog"), "4");
    // The 277CA's three claims, the 999 and its one rejected claim: each once.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AppliedNotifications"), "5");
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
  }
}

// The reasons where a person reads them: status, status --json, report --batch.
TEST_F(Golden5010, APersonSeesEachClaimsReason) {
  Queue({"TA1", "999", "277"});
  ASSERT_EQ(Run("send-receive --console").status, 0);
  // Each claim result kept with its batch, claim, code and the clearinghouse's trace.
  std::string rows;
  for (auto row = Db().OpenRecordset(
           "SELECT IntCtrlNumber, ReferenceNumber, ErrorCode, DocumentID, ErrorData FROM ErrorLog "
           "WHERE [Name] = 'STC' ORDER BY ErrorLogID");
       !row.IsEOF(); row.MoveNext())
    rows += row.Field(0) + " " + row.Field(1) + " " + row.Field(2) + " " + row.Field(3) + " " +
            row.Field(4) + "\n";
  EXPECT_EQ(rows,
            "000000123 PCN1 0 TRC000000123-1 A2:20\n"
            "000000123 PCN2 1 TRC000000123-2 A7:21:IL A7:562:85\n"
            "000000123 PCN4 2 TRC000000123-4 A3:78\n");
  ProgramRun run = Run("status");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* line :
       {"  claim PCN1: P accepted, by the 277CA: Accepted into adjudication: accepted for "
        "processing [A2:20]; payer claim number CH2026121600001\n",
        "  claim PCN2: X rejected, by the 277CA: Rejected, information not valid: information "
        "missing or not valid (insured or subscriber) [A7:21]; the entity's National Provider "
        "Identifier (billing provider) [A7:562]\n",
        "  claim PCN3: X rejected, by the 999: Transaction set 0003 was rejected by the "
        "implementation acknowledgement (999); see the batch's report\n",
        "  claim PCN4: D duplicate, by the 277CA: Returned unprocessed: duplicate of a claim "
        "processed before [A3:78]\n"})
    EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;

  run = Run("status --json");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.out, "duplicate of a claim processed before [A3:78]")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\"setBy\": \"999\"")) << run.out;

  const std::string text = home.File("batch1.txt");
  run = Run("report --batch 1 --text '" + text + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string report = ReadWholeFile(text);
  EXPECT_TRUE(Contains(report,
                       "Element 9 (data element 67) of NM1 at position 7 in loop "
                       "2010AA: the value does not match the guide's pattern"))
      << report;
  EXPECT_TRUE(Contains(report, "NM109\tElement 9")) << report;
  EXPECT_TRUE(Contains(report, "12453195")) << report;
  EXPECT_TRUE(Contains(report, "Partially accepted: 3 of 4 transaction sets accepted")) << report;
  // Listed among the reports, as the report windows list it.
  run = Run("reports");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.out, "999_000000501.TXT")) << run.out;
  // The 277CA's claim results join the 999's report.
  EXPECT_TRUE(Contains(report,
                       "Accepted into adjudication: accepted for processing [A2:20]; payer "
                       "claim number CH2026121600001"))
      << report;
  EXPECT_TRUE(Contains(report, "PCN4")) << report;
}
