// The transmission object against a real database, real settings files and the real
// message window server on the offscreen platform.
#include "x12utils/CUtils.h"

#include <gtest/gtest.h>

#include <sstream>

#include "DemoInstallation.h"
#include "ErrorOf.h"
#include "MsgBoxProbe.h"
#include "PrivateWindowServer.h"
#include "settings/CTWSettFile.h"
#include "x12utils/ProcessAppInfo.h"

using namespace halcyra::msgbox;
using namespace halcyra::platform;
using namespace halcyra::settings;
using namespace halcyra::x12utils;

namespace {

// A fresh installation: settings, a generated claims database and a private window
// server for this test.
struct TransmissionFixture : ::testing::Test, DemoInstallation {
  PrivateWindowServer window_server;

  TransmissionFixture() : DemoInstallation({.seed = 7, .claims = 12, .claims_per_batch = 4}) {
    CTWSettFile().SetTWSetting("sUserName", "practice1");
  }

  long Count(const std::string& sql, const std::vector<database::Value>& parameters = {}) {
    return std::stol(Scalar(sql, parameters));
  }

  std::string BatchNumber(long batch) {
    return Db()
        .OpenRecordset("SELECT BatchNumber FROM ClaimBatches WHERE BatchID = ?", {batch})
        .Field("BatchNumber");
  }

  // Everything generation may change, to prove that nothing was.
  std::string DatabaseState() {
    std::string state;
    for (const char* sql :
         {"SELECT COUNT(*) FROM Outbox", "SELECT COUNT(*) FROM Claims WHERE Status = 'S'",
          "SELECT COUNT(*) FROM ClaimBatches WHERE Status = 'S'"})
      state += Db().OpenRecordset(sql).Field(0) + "/";
    return state;
  }
};

}  // namespace

TEST_F(TransmissionFixture, ThreeBatchesCountOnOneLineAndQueueTheirInterchanges) {
  auto transmission = std::make_shared<CUtils>();
  MsgBoxProbe probe;
  WindowState start = probe.Inspect();
  ASSERT_EQ(start.lines.size(), 1u);
  EXPECT_EQ(start.lines[0].text, "Starting Transmission");
  EXPECT_TRUE(start.lines[0].bold);

  const int expected_progress[] = {33, 67, 100};
  for (int i = 0; i < 3; ++i) {
    const long batch = summary.batch_ids[static_cast<std::size_t>(i)];
    transmission->GenerateXMLX12(batch, BatchNumber(batch), 3);
    WindowState state = probe.Inspect();
    ASSERT_EQ(state.lines.size(), 2u) << "the same line is rewritten";
    EXPECT_EQ(state.lines[1].text, "Preparing Batch: " + std::to_string(i + 1) + " / 3");
    EXPECT_EQ(state.lines[1].qualifier, i < 2 ? icqRun : icqOK);
    EXPECT_NEAR(state.progress, expected_progress[i], 1);
  }

  EXPECT_EQ(Count("SELECT COUNT(*) FROM Outbox WHERE Username = 'practice1' AND DocID = 1"), 3);
  for (int i = 0; i < 3; ++i) {
    const long batch = summary.batch_ids[static_cast<std::size_t>(i)];
    database::Recordset row = Db().OpenRecordset(
        "SELECT Status, InterchangeControlNumber, FileReportXML FROM ClaimBatches "
        "WHERE BatchID = ?",
        {batch});
    EXPECT_EQ(row.Field("Status"), "W");
    EXPECT_EQ(row.Field("InterchangeControlNumber").size(), 9u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Claims WHERE BatchID = ? AND (Status <> 'W' OR "
                    "InterchangeControlNumber <> ?)",
                    {batch, row.Field("InterchangeControlNumber")}),
              0);
  }
  // The queued body is the finished segment document.
  const std::string body = Db().OpenRecordset("SELECT Body FROM Outbox").Field("Body");
  EXPECT_EQ(body.rfind("<DATA ", 0), 0u) << body.substr(0, 80);
  EXPECT_NE(body.find("UserName=\"PRACTICE1\""), std::string::npos);
  // Written into the row in pieces, it is whole: the document's text as an XML
  // library writes it back, with nothing missing, doubled or left as zeros.
  pugi::xml_document parsed;
  ASSERT_TRUE(parsed.load_string(body.c_str())) << body.substr(0, 80);
  std::ostringstream again;
  parsed.document_element().print(again, "", pugi::format_raw);
  EXPECT_EQ(again.str(), body);
  EXPECT_EQ(Db().OpenRecordset("SELECT length(Body) FROM Outbox").Field(0),
            std::to_string(body.size()));
  // Nothing is stored after the body, so it was written in place, never whole in memory.
  EXPECT_EQ(
      Db().OpenRecordset("SELECT name FROM pragma_table_info('Outbox') ORDER BY cid DESC").Field(0),
      "Body");
}

// A batch with problems a payer may reject adds a warning line after the counting
// line; the counting line still gets its own final state, and the warnings keep theirs.
TEST_F(TransmissionFixture, WarningLinesKeepTheirStateWhenTheCountingLineFinishes) {
  // A claim whose total is not the sum of its lines, in the first and the last batch.
  for (std::size_t i : {0u, 2u})
    Db().Execute(
        "UPDATE Claims SET ClaimTotal = ClaimTotal + 10 WHERE ClaimID = (SELECT MIN(ClaimID) "
        "FROM Claims WHERE BatchID = ?)",
        {summary.batch_ids[i]});
  auto transmission = std::make_shared<CUtils>();
  MsgBoxProbe probe;
  for (std::size_t i = 0; i < 3; ++i)
    transmission->GenerateXMLX12(summary.batch_ids[i], BatchNumber(summary.batch_ids[i]), 3);

  const WindowState state = probe.Inspect();
  ASSERT_EQ(state.lines.size(), 4u);
  EXPECT_EQ(state.lines[1].text, "Preparing Batch: 3 / 3");
  EXPECT_EQ(state.lines[1].qualifier, icqOK);
  for (std::size_t i : {0u, 2u}) {
    const WindowState::Line& warning = state.lines[i == 0 ? 2 : 3];
    EXPECT_EQ(warning.text.rfind("Batch " + BatchNumber(summary.batch_ids[i]) + ": ", 0), 0u)
        << warning.text;
    EXPECT_EQ(warning.qualifier, icqWarn) << warning.text;
  }
  EXPECT_EQ(state.progress, 100);
}

TEST_F(TransmissionFixture, BatchCountZeroIsADivisionByZeroBeforeAnythingIsWritten) {
  const std::string before = DatabaseState();
  CUtils transmission;
  EXPECT_EQ(ErrorOf([&] { transmission.GenerateXMLX12(summary.batch_ids[0], "1", 0); }).number(),
            kDivisionByZero);
  EXPECT_EQ(DatabaseState(), before);
}

TEST_F(TransmissionFixture, CancelStopsThisAndEveryLaterBatch) {
  const std::string before = DatabaseState();
  CUtils transmission;
  MsgBoxProbe probe;
  // Closing the window by any path cancels the transmission.
  probe.Press("btnClose");
  transmission.GenerateXMLX12(summary.batch_ids[0], "1", 2);
  EXPECT_TRUE(transmission.Cancelled());
  transmission.GenerateXMLX12(summary.batch_ids[1], "2", 2);
  EXPECT_EQ(DatabaseState(), before);
}

TEST_F(TransmissionFixture, InconsistentBatchWritesNothingAndClosesTheWindow) {
  const long batch = summary.batch_ids[1];
  // One claim loses its patient's member number at the payer: it no longer joins.
  Db().Execute(
      "DELETE FROM MemberNoXPayers WHERE MemberID = (SELECT PatientID FROM Claims WHERE BatchID "
      "= ? ORDER BY ClaimID LIMIT 1)",
      {batch});
  const std::string before = DatabaseState();
  const std::string number = BatchNumber(batch);

  CUtils transmission;
  MsgBoxProbe probe;
  const AutomationError error = ErrorOf([&] { transmission.GenerateXMLX12(batch, number, 1); });
  EXPECT_EQ(error.number(), 1);
  EXPECT_EQ(error.description(), "Inconsistent batch: '" + number +
                                     "', \r\nplease save all claims in this batch and try again.");
  EXPECT_EQ(DatabaseState(), before);
  WindowState state = probe.Inspect();
  EXPECT_FALSE(state.visible) << "the window was closed";
}

TEST_F(TransmissionFixture, AppValuesAreProcessWide) {
  {
    // The claims application creates the object by its identifier.
    auto first = CreateObjectAs<CUtils>("QVLFormX12Utils.CUtils");
    first->SetAppTitle("Medora Prof.");
    first->SetAppName("Medora");
  }
  CUtils second;
  EXPECT_EQ(second.AppTitle(), "Medora Prof.");
  MsgBoxProbe probe;
  EXPECT_EQ(probe.Inspect().title, "Medora Prof.");
  second.SetAppName("Medora 2");
  second.SetAppVersion("7.2");
  second.GenerateXMLX12(summary.batch_ids[0], BatchNumber(summary.batch_ids[0]), 1);
  const std::string body = Db().OpenRecordset("SELECT Body FROM Outbox").Field("Body");
  EXPECT_NE(body.find("AppName=\"MEDORA 2\" AppVersion=\"7.2\""), std::string::npos);
}

TEST_F(TransmissionFixture, ABatchNumberWithAnApostropheIsStoredUnchanged) {
  long batch = 0;
  std::string number;
  for (long id : summary.batch_ids) {
    if (BatchNumber(id).find('\'') != std::string::npos) {
      batch = id;
      number = BatchNumber(id);
    }
  }
  ASSERT_NE(batch, 0) << "the demo data has a batch number with an apostrophe";
  CUtils transmission;
  transmission.GenerateXMLX12(batch, number, 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Outbox WHERE DocNo = ?", {number}), 1);
}

TEST_F(TransmissionFixture, AFailedStatusUpdateLeavesNoQueuedInterchange) {
  // The claims cannot be marked: the outbox row must not stay behind, or the batch
  // would be generated and sent again.
  Db().ExecuteScript(
      "CREATE TRIGGER refuse BEFORE UPDATE ON Claims BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const std::string before = DatabaseState();
  CUtils transmission;
  const AutomationError error =
      ErrorOf([&] { transmission.GenerateXMLX12(summary.batch_ids[0], "B1", 1); });
  EXPECT_NE(error.description().find("refused"), std::string::npos) << error.description();
  EXPECT_EQ(DatabaseState(), before);
}

TEST_F(TransmissionFixture, ABatchThatIsMissingOrNotReadyIsRefusedBeforeANumberIsTaken) {
  const long first = summary.batch_ids[0];
  {
    CUtils transmission;
    transmission.GenerateXMLX12(first, BatchNumber(first), 1);
  }
  const std::string before = DatabaseState();
  const std::string counter = CTWSettFile().GetTWSetting("InterchageControlNoIndex");
  struct Case {
    const char* name;
    long batch;
    std::int32_t number;
    std::string message;
  } cases[] = {
      {"no such batch", 999, kNoCurrentRecord, "There is no claim batch with BatchID 999"},
      {"generated already", first, kBatchNotReady,
       "is not ready to be generated: its status is 'W', not 'S'"},
  };
  for (const auto& c : cases) {
    CUtils transmission;
    const AutomationError error = ErrorOf([&] { transmission.GenerateXMLX12(c.batch, "B", 1); });
    EXPECT_EQ(error.number(), c.number) << c.name;
    EXPECT_NE(error.description().find(c.message), std::string::npos) << error.description();
    EXPECT_EQ(DatabaseState(), before) << c.name;
    EXPECT_EQ(CTWSettFile().GetTWSetting("InterchageControlNoIndex"), counter) << c.name;
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Outbox WHERE DocNo = ?", {BatchNumber(first)}), 1);
}

TEST_F(TransmissionFixture, ABatchWithoutReadyClaimsIsNotQueued) {
  const long batch = summary.batch_ids[0];
  Db().Execute("UPDATE Claims SET Status = 'P' WHERE BatchID = ?", {batch});
  const std::string before = DatabaseState();
  CUtils transmission;
  const AutomationError error =
      ErrorOf([&] { transmission.GenerateXMLX12(batch, BatchNumber(batch), 1); });
  EXPECT_EQ(error.number(), kBatchNotReady);
  EXPECT_NE(error.description().find("has no claims ready"), std::string::npos)
      << error.description();
  EXPECT_EQ(DatabaseState(), before);
}

TEST_F(TransmissionFixture, TextComparesWithoutCaseAsInTheClaimsApplication) {
  // The claims application saved one claim as 'FrontDesk' (the user is 'frontdesk')
  // and wrote the statuses in lower case.
  const long batch = summary.batch_ids[0];
  Db().Execute(
      "UPDATE Claims SET Username = 'FrontDesk' WHERE ClaimID = (SELECT MIN(ClaimID) FROM "
      "Claims WHERE BatchID = ?)",
      {batch});
  Db().Execute("UPDATE Claims SET Status = 's' WHERE BatchID = ?", {batch});
  Db().Execute("UPDATE ClaimBatches SET Status = 's' WHERE BatchID = ?", {batch});
  CUtils transmission;
  transmission.GenerateXMLX12(batch, BatchNumber(batch), 1);
  const std::string body = Db().OpenRecordset("SELECT Body FROM Outbox").Field("Body");
  EXPECT_NE(body.find("GE01=\"4\""), std::string::npos) << "every claim of the batch is built";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Claims WHERE BatchID = ? AND Status = 'W' AND "
                  "InterchangeControlNumber = (SELECT InterchangeControlNumber FROM "
                  "ClaimBatches WHERE BatchID = ?)",
                  {batch, batch}),
            4);
}
