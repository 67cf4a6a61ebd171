// The transaction and snapshot guards, and what a transaction reports when the
// engine ended it after an error.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "DatabaseFixture.h"
#include "platform/database/ReadSnapshot.h"
#include "platform/database/Transaction.h"

using namespace halcyra::platform;
using namespace halcyra::platform::database;

namespace {

std::string Count(Connection& connection) {
  return connection.OpenRecordset("SELECT COUNT(*) FROM People").Field(0);
}

}  // namespace

TEST_P(BothBackends, ATransactionCommitsOnlyWhenToldAndRollsBackOtherwise) {
  {
    Transaction transaction(connection);
    EXPECT_TRUE(connection.InTransaction());
    connection.Execute("INSERT INTO People (ID) VALUES (1)");
    transaction.Commit();
    EXPECT_FALSE(connection.InTransaction());
  }
  {
    Transaction forgotten(connection);
    connection.Execute("INSERT INTO People (ID) VALUES (2)");
  }
  EXPECT_THROW(
      {
        Transaction failing(connection);
        connection.Execute("INSERT INTO People (ID) VALUES (3)");
        throw std::runtime_error("the caller's own error");
      },
      std::runtime_error);
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(Count(connection), "1");
}

TEST_P(BothBackends, ASnapshotReadsOneStateWhileOthersWrite) {
  Connection other(connection_string);
  {
    ReadSnapshot snapshot(connection);
    EXPECT_TRUE(connection.InTransaction());
    EXPECT_EQ(Count(connection), "0");
    other.Execute("INSERT INTO People (ID) VALUES (1)");  // not blocked by the reader
    EXPECT_EQ(Count(connection), "0") << "the snapshot is fixed at its first read";
    EXPECT_TRUE(
        Contains(ErrorOf([&] { connection.BeginTrans(); }).description(), "already in progress"));
  }
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(Count(connection), "1");
  // Ended early, the scope's end does nothing more.
  ReadSnapshot snapshot(connection);
  EXPECT_EQ(Count(connection), "1");
  snapshot.End();
  EXPECT_FALSE(connection.InTransaction());
  Transaction transaction(connection);
  transaction.Commit();
}

TEST_F(DatabaseFixture, ATransactionTheEngineRolledBackReportsTheFirstError) {
  // RAISE(ROLLBACK) ends the whole transaction inside the engine, as a full disk or
  // an I/O error does.
  connection.ExecuteScript(
      "CREATE TRIGGER refuse BEFORE INSERT ON People WHEN NEW.ID = 99 "
      "BEGIN SELECT RAISE(ROLLBACK, 'the first cause'); END;");
  std::string reported;
  try {
    Transaction transaction(connection);
    connection.Execute("INSERT INTO People (ID) VALUES (1)");
    connection.Execute("INSERT INTO People (ID) VALUES (99)");
    transaction.Commit();
  } catch (const AutomationError& error) {
    reported = error.description();
  }
  EXPECT_TRUE(Contains(reported, "the first cause")) << reported;
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(Count(connection), "0");

  // Statements after such an error fail instead of committing one by one outside
  // the transaction; the rollback then succeeds quietly.
  connection.BeginTrans();
  EXPECT_THROW(connection.Execute("INSERT INTO People (ID) VALUES (99)"), AutomationError);
  EXPECT_TRUE(connection.InTransaction());
  const AutomationError late =
      ErrorOf([&] { connection.Execute("INSERT INTO People (ID) VALUES (2)"); });
  EXPECT_TRUE(Contains(late.description(), "rolled back after an earlier error"))
      << late.description();
  EXPECT_TRUE(Contains(ErrorOf([&] { connection.CommitTrans(); }).description(),
                       "rolled back after an earlier error"));
  connection.RollbackTrans();
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(Count(connection), "0");
}

TEST_P(BothBackends, TextColumnsDefinedInTheJetDialectCompareWithoutCase) {
  connection.Execute("CREATE TABLE Users (UserID INTEGER, Username VARCHAR(50), Status TEXT(1))");
  connection.Execute("INSERT INTO Users VALUES (1, 'FrontDesk', 's')");
  EXPECT_EQ(connection
                .OpenRecordset("SELECT COUNT(*) FROM Users WHERE Username = ? AND Status = 'S'",
                               {"frontdesk"})
                .Field(0),
            "1");
}

// Writers that read a number and write the next one inside a write transaction, on
// connections of their own at once, never draw the same number: write transactions
// follow one another on either engine (the pattern of interchange control numbers).
TEST_P(BothBackends, WritersThatReadThenWriteNeverDrawTheSameNumber) {
  constexpr int kWriters = 4;
  constexpr int kNumbersEach = 25;
  std::vector<std::string> failures(kWriters);
  {
    std::vector<std::jthread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        try {
          Connection own(connection_string);
          for (int i = 0; i < kNumbersEach; ++i) {
            Transaction transaction(own);
            const std::string last = own.OpenRecordset("SELECT MAX(Visits) FROM People").Field(0);
            const int next = last.empty() ? 1 : std::stoi(last) + 1;
            own.Execute("INSERT INTO People (ID, Visits) VALUES (?, ?)",
                        {w * kNumbersEach + i + 1, next});
            transaction.Commit();
          }
        } catch (const AutomationError& error) {
          failures[static_cast<std::size_t>(w)] = error.description();
        }
      });
  }
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  auto drawn = connection.OpenRecordset(
      "SELECT COUNT(*) AS Numbers, COUNT(DISTINCT Visits) AS Different, MAX(Visits) AS Last "
      "FROM People");
  EXPECT_EQ(drawn.Field("Numbers"), std::to_string(kWriters * kNumbersEach));
  EXPECT_EQ(drawn.Field("Different"), drawn.Field("Numbers"));
  EXPECT_EQ(drawn.Field("Last"), drawn.Field("Numbers"));
}
