#include <gtest/gtest.h>

#include "DemoFixture.h"
#include "x12utils/InterchangeStatements.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::x12utils::m837Data;

namespace {

struct ClaimsDatabase : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("claims.db");
  DemoDataSummary summary = GenerateDemoDatabase(path, {11, 60, 20});
  database::Connection connection{ConnectionStringFor(path)};
};

}  // namespace

TEST_F(ClaimsDatabase, AClaimWithBatchZeroIsNeverSelected) {
  connection.Execute("UPDATE Claims SET BatchID = 0 WHERE ClaimID = 1");
  EXPECT_EQ(Count(connection, std::string(kClaimCountQuery), {0}), 1);
  EXPECT_TRUE(connection.OpenRecordset(kClaimQuery, {0}).IsEOF());
  for (auto rows = connection.OpenRecordset(kClaimQuery, {1}); !rows.IsEOF(); rows.MoveNext())
    EXPECT_NE(rows.Field("ClaimID"), "1");
}

TEST_F(ClaimsDatabase, TheHighestBatchIdWinsAControlNumber) {
  connection.Execute(
      "UPDATE ClaimBatches SET InterchangeControlNumber = '000000123' WHERE BatchID IN (1, 3)");
  connection.Execute(
      "UPDATE ClaimBatches SET InterchangeControlNumber = '000000124' WHERE BatchID = 2");
  auto found = connection.OpenRecordset(
      "SELECT TOP 1 BatchID FROM ClaimBatches WHERE InterchangeControlNumber = ? ORDER BY "
      "BatchID DESC",
      {"000000123"});
  EXPECT_EQ(found.Field("BatchID"), "3");
  found.MoveNext();
  EXPECT_TRUE(found.IsEOF());
}

TEST_F(ClaimsDatabase, ApostrophesAreStoredAndMatchedUnchanged) {
  // The generator names the third batch B'0003 and has patients named O'Neil.
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Claims WHERE BatchNumber = ?", {"B'0003"}), 20);
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Claims WHERE BatchNumber = 'B''0003'"), 20);
  connection.Execute("UPDATE Members SET LastName = ? WHERE MemberID = 1", {"O'Neil"});
  auto member = connection.OpenRecordset(
      "SELECT LastName FROM Members WHERE LastName = ? AND MemberID = 1", {"O'Neil"});
  EXPECT_EQ(member.Field("LastName"), "O'Neil");

  // Outbox rows keep the batch number as the document number.
  connection.Execute(
      "INSERT INTO Outbox (Username, DocNo, DocID, Body, CreationDate, Errors) VALUES (?, ?, 1, "
      "?, Now(), 0)",
      {"frontdesk", "B'0003", "<DATA NAME=\"O'NEIL\"/>"});
  auto outbox =
      connection.OpenRecordset("SELECT MsgID, DocNo, Body FROM Outbox WHERE DocNo = ?", {"B'0003"});
  EXPECT_EQ(outbox.Field("MsgID"), "1");
  EXPECT_EQ(outbox.Field("Body"), "<DATA NAME=\"O'NEIL\"/>");
}
