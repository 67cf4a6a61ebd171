// The main job end to end: queued interchanges posted to the simulated clearinghouse,
// its acknowledgements and claim results received and applied to a real claims
// database, with the message window server on the offscreen platform.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>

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

  explicit SendReceiveFixture(
      const halcyra::demodata::DemoDataOptions& options = kTwelveClaimsWithRejections)
      : DemoInstallation(options) {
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
  // The claims application and outside readers go by storage class: the XML is text.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox WHERE typeof(Body) = 'text' AND Body LIKE "
                   "'<%'"),
            "3");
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

// A thousand claims billed in 5010, ten batches: the generator's rejections are
// every 25th claim from the fifth (a total off by 10.00) and the last, which repeats
// the first claim's number.
struct ThousandClaims5010 : SendReceiveFixture {
  ThousandClaims5010()
      : SendReceiveFixture({.seed = 11,
                            .claims = 1000,
                            .claims_per_batch = 100,
                            .rejections = true,
                            .x12_version = halcyra::x12utils::m837Data::X12Version::k5010}) {}

  // What the generator's rule says each batch and claim ends as, in Statuses() form.
  static std::string Expected() {
    std::string text;
    for (int batch = 0; batch < 10; ++batch) {
      std::string claims;
      bool rejected = false;
      for (int k = batch * 100; k < batch * 100 + 100; ++k) {
        const char status = k == 999 ? 'D' : k % 25 == 4 ? 'X' : 'P';
        rejected = rejected || status == 'X';
        claims += std::string(" ") + status;
      }
      text += std::to_string(batch + 1) + (rejected ? " X:" : " P:") + claims + "\n";
    }
    return text;
  }

  // The claim numbers the simulated clearinghouse recorded as accepted.
  std::set<std::string> AcceptedBySimulator() const {
    std::set<std::string> numbers;
    for (const auto& file : std::filesystem::directory_iterator(
             std::filesystem::path(sim.StateFolder()) / "submissions" / kUser)) {
      pugi::xml_document record;
      EXPECT_TRUE(record.load_file(file.path().c_str())) << file.path();
      for (pugi::xml_node claim : record.document_element().children("Claim"))
        numbers.insert(claim.attribute("Number").value());
    }
    return numbers;
  }
};

TEST_F(ThousandClaims5010, EveryClaimEndsAsTheClearinghouseReviewedIt) {
  GenerateAll();
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Outbox WHERE Body LIKE '%005010X222A1%'"), "10");
  ASSERT_TRUE(SendAndReceive());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Outbox"), "0");
  EXPECT_EQ(Statuses(), Expected());
  std::set<std::string> accepted;
  for (auto rows = Db().OpenRecordset("SELECT ClaimNumber FROM Claims WHERE Status = 'P'");
       !rows.IsEOF(); rows.MoveNext())
    accepted.insert(rows.Field(0));
  EXPECT_EQ(accepted, AcceptedBySimulator());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Claims WHERE Status = 'P'"),
            std::to_string(AcceptedBySimulator().size()));
  // The results came as 277CA claim statuses: out of balance, and the duplicate.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE ErrorCode = 1 AND Message LIKE "
                   "'%[A7:400]%'"),
            "40");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ErrorLog WHERE ErrorCode = 2 AND Message LIKE "
                   "'%[A3:78]%'"),
            "1");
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

// What the clearinghouse says about batch 1, in every order it may arrive in, with
// messages delivered again: the statuses are always those of the logical order (TA1,
// then the notifications as first received), and a notification seen before changes
// nothing, even after a newer one.
TEST_F(SendReceiveFixture, AcknowledgementsInAnyOrderGiveTheSameStatuses) {
  GenerateAll();
  const std::string control = ControlNumber(1);
  std::vector<std::string> claims;
  for (auto rows = Db().OpenRecordset("SELECT ClaimNumber FROM Claims WHERE BatchID = 1 "
                                      "ORDER BY ClaimID");
       !rows.IsEOF(); rows.MoveNext())
    claims.push_back(rows.Field(0));
  ASSERT_EQ(claims.size(), 4u);
  // A notification with one item per (claim index or -1 for the whole batch, code).
  auto notification = [&](const std::vector<std::pair<int, const char*>>& items) {
    std::string text = "<Notification Interchange=\"" + control + "\" Report=\"0\">";
    for (const auto& [claim, code] : items)
      text += "<Error IntCtrlNumber=\"" + control + "\" ReferenceNumber=\"" +
              (claim < 0 ? std::string() : claims[static_cast<std::size_t>(claim)]) +
              "\" ErrorCode=\"" + code + "\" ErrorMessage=\"Result " + code +
              "\" Name=\"CLM\" DataElement=\"CLM01\" ErrorData=\"\" ErrorLevel=\"3\"/>";
    return text + "</Notification>";
  };
  const std::map<std::string, std::string> messages = {
      {"TA1", "<TA1 Interchange=\"" + control + "\" ControlNumber=\"900000500\"/>"},
      {"997", "<FA Interchange=\"" + control + "\"/>"},
      // Claim 1 rejected (ErrorCode "0"), the others accepted ("1") ...
      {"N1", notification({{0, "0"}, {1, "1"}, {2, "1"}, {3, "1"}})},
      // ... then claim 1 accepted after all.
      {"N2", notification({{0, "1"}})},
      // Results split over two notifications.
      {"Na", notification({{0, "1"}, {1, "1"}})},
      {"Nb", notification({{2, "0"}, {3, "1"}})},
      // Every claim of the batch accepted at once.
      {"Nall", notification({{-1, "1"}})},
  };
  const struct {
    std::vector<std::string> arrive;
    std::string statuses;
  } cases[] = {
      {{"TA1", "997", "N1", "N2", "N1"}, "1 P: P P P P\n"},
      {{"N1", "TA1", "N2", "997", "N1"}, "1 P: P P P P\n"},
      {{"N1", "N2", "997", "TA1", "N1"}, "1 P: P P P P\n"},
      {{"997", "N1", "N1", "N2", "TA1", "TA1"}, "1 P: P P P P\n"},
      {{"N1", "TA1"}, "1 X: X P P P\n"},
      {{"N1", "997"}, "1 W: X P P P\n"},
      {{"Na", "TA1", "Nb", "Na"}, "1 X: P P X P\n"},
      {{"Nall", "997", "TA1"}, "1 P: P P P P\n"},
      {{"TA1", "Nall"}, "1 P: P P P P\n"},
  };
  Db().Execute("DELETE FROM Outbox");  // posted before: only the answers are missing
  for (const auto& c : cases) {
    std::string order;
    for (const std::string& name : c.arrive) order += name + " ";
    SCOPED_TRACE(order);
    database::Connection db = Db();
    db.Execute("UPDATE ClaimBatches SET Status = 'W'");
    db.Execute("UPDATE Claims SET Status = 'W'");
    db.Execute("DELETE FROM ErrorLog");
    if (Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'AppliedNotifications'") == "1")
      db.Execute("DELETE FROM AppliedNotifications");
    for (const std::string& name : c.arrive) sim.QueueAcknowledgement(kUser, messages.at(name));
    EXPECT_TRUE(SendAndReceive());
    EXPECT_EQ(Statuses().substr(0, c.statuses.size()), c.statuses);
  }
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

// The clearinghouse killed at each step of taking a claim document: whatever it had
// recorded, its answers are queued when it starts again, so the batch leaves W.
struct SimulatorKilledFixture : SendReceiveFixture, ::testing::WithParamInterface<const char*> {};

TEST_P(SimulatorKilledFixture, ASubmissionIsNeverRecordedWithoutItsAnswers) {
  GenerateAll();
  SimulatorLaunch same_state;
  same_state.state_folder = sim.StateFolder();
  sim.Stop();
  {
    ScopedEnv stop{"HALCYRA_STOP_AT", GetParam()};
    SimulatorProcess dying(SimulatorProcess::Accounts{{kUser, kPassword}}, {.claim_results = true},
                           same_state);
    halcyra::connector::CSettings().SetServerName(dying.Host());
    EXPECT_FALSE(SendAndReceive());  // the first post dies with the server
  }
  SimulatorProcess restarted(SimulatorProcess::Accounts{{kUser, kPassword}},
                             {.claim_results = true}, same_state);
  halcyra::connector::CSettings().SetServerName(restarted.Host());
  EXPECT_TRUE(SendAndReceive());
  EXPECT_EQ(Statuses(), kTwelveClaimsResults);
  EXPECT_TRUE(restarted.WaitingMessages(kUser).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SimulatorKilledFixture,
                         ::testing::Values("sim-submission-recorded", "sim-answers-placed"));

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
