// The main job end to end: queued interchanges posted to the simulated clearinghouse,
// its acknowledgements and claim results received and applied to a real claims
// database, with the message window server on the offscreen platform.
#include <gtest/gtest.h>

#include <filesystem>

#include "AccountSettings.h"
#include "DemoInstallation.h"
#include "ErrorOf.h"
#include "PracticeSimulator.h"
#include "PrivateWindowServer.h"
#include "QueryText.h"
#include "SimulatorBroker.h"
#include "connector/CSettings.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "platform/AutomationError.h"
#include "platform/ErrorNumbers.h"
#include "settings/CTWSettFile.h"
#include "x12utils/CUtils.h"
#include "x12utils/EnsureInternetConnection.h"

using namespace halcyra::platform;
using namespace halcyra::settings;
using namespace halcyra::x12utils;

namespace {

struct SendReceiveFixture : ::testing::Test, DemoInstallation {
  PracticeSimulator sim{{.claim_results = true}};
  PrivateWindowServer window_server;

  SendReceiveFixture() : DemoInstallation(kTwelveClaimsWithRejections) {
    WriteAccountSettings(sim, {.lan = true});
  }

  void GenerateAll() {
    auto transmission = std::make_shared<CUtils>();
    const long count = static_cast<long>(summary.batch_ids.size());
    for (int id : summary.batch_ids)
      transmission->GenerateXMLX12(
          id, Scalar("SELECT BatchNumber FROM ClaimBatches WHERE BatchID = ?", {id}), count);
  }
  bool SendAndReceive() { return std::make_shared<CUtils>()->SendAndReceive(false); }

  // Every status acknowledgement handling writes, with its date.
  std::string Snapshot() {
    return Rows(Db(), "SELECT BatchID, Status, StatusDate FROM ClaimBatches ORDER BY BatchID") +
           Rows(Db(), "SELECT ClaimID, Status, StatusDate FROM Claims ORDER BY ClaimID");
  }
  std::string ControlNumber(int batch) {
    return Scalar("SELECT InterchangeControlNumber FROM ClaimBatches WHERE BatchID = ?", {batch});
  }
};

TEST_F(SendReceiveFixture, TheMainJobPostsEveryBatchAndAppliesItsResults) {
  GenerateAll();
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "3");
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Message WHERE StatusID = 2 AND IncMsg = 0 AND DocID = 1 "
                   "AND MsgDate IS NOT NULL"),
            "3");
  EXPECT_EQ(Statuses(), kTwelveClaimsResults);
  // The reasons reach ErrorLog; the file report reaches every batch.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE ErrorCode = 2 AND Message LIKE "
                   "'%Duplicate Claim%'"),
            "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE ErrorCode = 1 AND DataElement = 'CLM02'"),
            "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ClaimBatches WHERE FileReportXML LIKE '%<FileReport%'"),
            "3");
}

TEST_F(SendReceiveFixture, AnInterchangeWithAnInconsistentEnvelopeIsRejectedWhole) {
  GenerateAll();
  // The first interchange's trailer names another control number.
  const std::string number = ControlNumber(1);
  Db().Execute(
      "UPDATE Outbox SET Body = Replace(Body, ?, ?) WHERE DocNo = (SELECT BatchNumber "
      "FROM ClaimBatches WHERE BatchID = 1)",
      {"IEA02=\"" + number + "\"", std::string("IEA02=\"999999999\"")});
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Statuses(),
            "1 X: X X X X\n"
            "2 X: X P P P\n"
            "3 P: P P P P\n");  // claim 1 was never accepted: claim 12 is no duplicate
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE IntCtrlNumber = ? AND DataElement = "
                   "'IEA02'",
                   {number}),
            "1");
}

TEST_F(SendReceiveFixture, TheSameAcknowledgementsAgainChangeNothing) {
  GenerateAll();
  ASSERT_TRUE(SendAndReceive());
  const std::string after_first = Snapshot();
  // The TA1 of a batch already accepted, and the rejection of claim 5 again.
  for (int batch : {1, 2})
    sim.QueueAcknowledgement(kUser, "<TA1 Interchange=\"" + ControlNumber(batch) + "\"/>");
  const std::string claim5 = Scalar("SELECT ClaimNumber FROM Claims WHERE ClaimID = 5");
  sim.QueueAcknowledgement(
      kUser, "<Notification Interchange=\"" + ControlNumber(2) +
                 "\" Report=\"0\"><Error "
                 "IntCtrlNumber=\"" +
                 ControlNumber(2) + "\" ReferenceNumber=\"" + claim5 +
                 "\" ErrorCode=\"0\" ErrorMessage=\"Total claim charge amount\" Name=\"CLM\" "
                 "DataElement=\"CLM02\" ErrorData=\"1\" ErrorLevel=\"3\"/></Notification>");
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Statuses(), kTwelveClaimsResults);
  EXPECT_EQ(Snapshot(), after_first);
}

TEST_F(SendReceiveFixture, ARepostedInterchangeIsAnsweredOnceAndBilledOnce) {
  GenerateAll();
  // The first transmission's posts reach the clearinghouse but their outcome never
  // reaches the database: as if the process died after each post.
  database::Connection db = Db();
  std::vector<std::string> queued;
  for (auto rows = db.OpenRecordset("SELECT Body FROM Outbox ORDER BY MsgID"); !rows.IsEOF();
       rows.MoveNext())
    queued.push_back(rows.Field("Body"));
  for (const std::string& body : queued) {
    halcyra::connector::broker::VEVidUvuZovuzov broker;
    PointAtSimulator(broker, sim, kUser, kPassword, "/QvlHIPAAEng/QvlDocFormSubmit.asp");
    std::string reply = body;
    int err_no = 0;
    ASSERT_TRUE(broker.SendRequest(0, reply, err_no)) << reply;
  }
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Statuses(), kTwelveClaimsResults);
  // One set of results per interchange: 12 claim items, no more.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE ReferenceNumber <> ''"), "12");
  EXPECT_EQ(std::distance(
                std::filesystem::directory_iterator(sim.StateFolder() + "/submissions/" + kUser),
                std::filesystem::directory_iterator()),
            3);
}

TEST_F(SendReceiveFixture, ARejectedDocumentStaysQueuedAndTheOthersGo) {
  GenerateAll();
  sim.SetFaults({{"Page", "/QvlHIPAAEng/QvlDocFormSubmit.asp"},
                 {"Count", "1"},
                 {"EC", "7"},
                 {"ED", "Document refused"}});
  EXPECT_FALSE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Message"), "2");
  EXPECT_EQ(Scalar("SELECT Errors || '/' || IIf(IsNull(PostStarted), 'none', 'marked') FROM "
                   "Outbox"),
            "1/none");
  // The next transmission sends it; by then claim 12 had claim 1's number accepted,
  // so claim 1 is the duplicate.
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "0");
  EXPECT_EQ(Statuses(),
            "1 P: D P P P\n"
            "2 X: X P P P\n"
            "3 P: P P P P\n");
}

// EC is a number: "00" is the clearinghouse's "0", not a rejection.
TEST_F(SendReceiveFixture, AnAcceptanceWrittenAsTwoZerosMovesTheDocument) {
  GenerateAll();
  sim.SetFaults({{"Page", "/QvlHIPAAEng/QvlDocFormSubmit.asp"},
                 {"Count", "1"},
                 {"EC", "00"},
                 {"ED", "Document accepted"}});
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Message WHERE IncMsg = 0"), "3");
}

// An XML reply that carries no status is no acceptance: the document stays queued.
TEST_F(SendReceiveFixture, AReplyWithoutStatusLeavesTheDocumentQueued) {
  GenerateAll();
  sim.SetFaults({{"Page", "/QvlHIPAAEng/QvlDocFormSubmit.asp"}, {"Count", "1"}, {"NoStatus", "1"}});
  EXPECT_FALSE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Message WHERE IncMsg = 0"), "2");
  EXPECT_EQ(Scalar("SELECT Errors FROM Outbox"), "1");
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "0");
}

TEST_F(SendReceiveFixture, ARefusedAccountStopsAtTheFirstDocument) {
  GenerateAll();
  halcyra::connector::CSettings settings;
  settings.SetPassword("Wrong#Pass1");
  auto transmission = std::make_shared<CUtils>();
  const AutomationError error = ErrorOf([&] { transmission->SendAndReceive(false); });
  EXPECT_EQ(error.number(), 401);
  EXPECT_EQ(error.source(), "VEVidUvuZovuzov");
  EXPECT_EQ(error.description(), "ErrNo: 401");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "3");
  EXPECT_EQ(sim.Received().size(), 0u);
}

TEST_F(SendReceiveFixture, TheConnectionCheckReachesTheServerOrDials) {
  halcyra::connector::CSettings settings;
  EXPECT_TRUE(EnsureInternetConnection(0));  // the simulator listens

  // A port nobody listens on.
  const int port = sim.Port();
  sim.Stop();
  settings.SetServerName("127.0.0.1:" + std::to_string(port));
  const std::string marker = home.File("dialled;$(touch pwned)");
  struct Case {
    bool lan;
    std::string command;  // "" = no sDialUpCommand
    int number;           // 0 = connected
    std::string description;
  } cases[] = {
      {true, "/bin/true", kNoLanConnection, "No LAN Internet connection found"},
      {false, "", kDialUpFailed, "Dial-Up connection couldn't be entablished"},
      {false, "/bin/false", kDialUpFailed, "Dial-Up connection couldn't be entablished"},
      {false, "/no/such/dialer", kDialUpFailed, "Dial-Up connection couldn't be entablished"},
      {false, "touch \"" + marker + "\"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    settings.SetLAN(c.lan);
    CTWSettFile file;
    file.SetTWSetting("sDialUpCommand", c.command);
    if (c.number == 0) {
      EXPECT_TRUE(EnsureInternetConnection(0));
      continue;
    }
    const AutomationError error = ErrorOf([] { EnsureInternetConnection(0); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.source(), "InternetConnect");
    EXPECT_EQ(error.description(), c.description);
  }
  // The command ran without a shell: its argument is one file name.
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_EQ(SplitCommandLine("nmcli connection up \"Practice DSL\""),
            (std::vector<std::string>{"nmcli", "connection", "up", "Practice DSL"}));
}

}  // namespace
