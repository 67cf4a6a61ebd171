#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "platform/database/DatabaseError.h"

using namespace halcyra::platform;
using namespace halcyra::platform::database;

namespace {

struct RecordsetTest : BothBackends {
  void SetUp() override {
    BothBackends::SetUp();
    auto insert = connection.Prepare(
        "INSERT INTO People (ID, [Name], Active, Born, Paid, Visits) VALUES (?, ?, ?, ?, ?, ?)");
    insert.Execute({1, "Ann O'Neil", 1, "1970-05-04 13:45:00", 10.1, 3});
    insert.Execute({2, "bob", 0, "1981-12-31", 20.2, 0});
    insert.Execute({3, Value(), Value(), Value(), Value(), Value()});
    insert.Execute({4, "Anna", -1, "2000-02-29 00:00:00", 125.0, -7});
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, RecordsetTest,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

TEST_P(RecordsetTest, FieldsReadAsTheClaimsApplicationWroteThem) {
  struct Case {
    int id;
    const char* field;
    const char* text;
  } cases[] = {
      {1, "Name", "Ann O'Neil"},
      {1, "Active", "True"},
      {2, "Active", "False"},
      {4, "Active", "True"},
      {1, "Born", "1970-05-04 13:45:00"},
      {2, "Born", "1981-12-31 00:00:00"},  // date-only text reads with midnight
      {1, "Paid", "10.1"},
      {4, "Paid", "125"},
      {1, "Visits", "3"},
      {4, "Visits", "-7"},
      {3, "Name", ""},
      {3, "Active", ""},
      {3, "Born", ""},
      {3, "Paid", ""},
  };
  for (const auto& c : cases) {
    auto rows = connection.OpenRecordset("SELECT * FROM People WHERE ID = ?", {c.id});
    EXPECT_EQ(rows.Field(c.field), c.text) << c.id << " " << c.field;
  }
  auto sums =
      connection.OpenRecordset("SELECT SUM(Paid), COUNT(*), NULL, 1.5e20, 0.000001 FROM People");
  EXPECT_EQ(sums.Field(0), "155.3");  // 10.1 + 20.2 + 125, not 155.29999999999998
  EXPECT_EQ(sums.Field(1), "4");
  EXPECT_EQ(sums.Field(2), "");
  EXPECT_EQ(sums.Field(3), "150000000000000000000");
  EXPECT_EQ(sums.Field(4), "0.000001");
  auto nulls = connection.OpenRecordset("SELECT * FROM People WHERE ID = 3");
  EXPECT_TRUE(nulls.IsNull("Name"));
  EXPECT_FALSE(nulls.IsNull("ID"));
}

TEST_P(RecordsetTest, ForwardOnlyRecordsetsWalkOnceAndReportMisuse) {
  auto rows = connection.OpenRecordset("SELECT ID, [Name] FROM People ORDER BY ID");
  std::string ids;
  for (; !rows.IsEOF(); rows.MoveNext()) ids += rows.Field("id");  // names ignore case
  EXPECT_EQ(ids, "1234");
  EXPECT_EQ(ErrorOf([&] { rows.Field("Name"); }).number(), kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rows.MoveNext(); }).number(), kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rows.MoveFirst(); }).number(), kOperationNotAllowed);
  EXPECT_EQ(ErrorOf([&] { rows.Filter("ID = 1"); }).number(), kOperationNotAllowed);

  auto again = connection.OpenRecordset("SELECT ID FROM People");
  const AutomationError unknown = ErrorOf([&] { again.Field("Nope"); });
  EXPECT_EQ(unknown.number(), kItemNotFound);
  EXPECT_TRUE(Contains(unknown.description(), "Nope"));
}

TEST_P(RecordsetTest, RecordsetsOutliveTheirConnection) {
  auto forward = connection.OpenRecordset("SELECT ID FROM People ORDER BY ID");
  auto snapshot =
      connection.OpenRecordset("SELECT ID FROM People ORDER BY ID", {}, CursorType::kStatic);
  connection.Close();
  forward.MoveNext();
  EXPECT_EQ(forward.Field(0), "2");
  EXPECT_EQ(snapshot.RecordCount(), 4);
}

TEST_P(RecordsetTest, ALaterColumnOfTheSameNameAnswers) {
  // As in the claim query: C.* brings InsuredID, and an alias of the same name follows.
  auto rows = connection.OpenRecordset("SELECT P.*, 'member-7' AS Name FROM People P WHERE ID = 1");
  EXPECT_EQ(rows.Field("Name"), "member-7");
  EXPECT_EQ(rows.Field(1), "Ann O'Neil");
}

TEST_P(RecordsetTest, FiltersSelectRowsOfAStaticRecordset) {
  auto rows = connection.OpenRecordset("SELECT * FROM People ORDER BY ID", {}, CursorType::kStatic);
  struct Case {
    const char* criteria;
    const char* ids;
  } cases[] = {
      {"ID = 2", "2"},
      {"ID=4", "4"},
      {"ID = 9", ""},
      {"[Name] = 'ann o''neil'", "1"},  // text compares without regard to case
      {"Name = 'bob'", "2"},
      {"Name LIKE '*nn*'", "14"},
      {"Name LIKE '*O''N*'", "1"},
      {"Name LIKE 'A%'", "14"},
      {"Name LIKE '*'", "124"},  // NULL matches nothing
      {"Active = 'True'", "14"},
      {"Paid = 125", "4"},
      {"", "1234"},
  };
  for (const auto& c : cases) {
    rows.Filter(c.criteria);
    std::string ids;
    for (; !rows.IsEOF(); rows.MoveNext()) ids += rows.Field("ID");
    EXPECT_EQ(ids, c.ids) << c.criteria;
    EXPECT_EQ(rows.RecordCount(), static_cast<long>(std::string(c.ids).size())) << c.criteria;
  }
  for (const char* bad : {"ID > 2", "Name = 'open", "Name LIKE bob", "Nope = 1", "Name = bob"})
    EXPECT_NE(ErrorOf([&] { rows.Filter(bad); }).number(), 0) << bad;
}

// Numbers read with at most fifteen significant digits, however they were computed.
TEST_P(BothBackends, NumbersReadInPlainFormWithFifteenDigits) {
  struct Case {
    const char* expression;
    const char* text;
  } cases[] = {
      {"0.1 + 0.2", "0.3"},
      {"1.0 / 3", "0.333333333333333"},
      {"-2.0 / 3", "-0.666666666666667"},
      {"80.0", "80"},
      {"-12.5", "-12.5"},
      {"123456789012.345", "123456789012.345"},
      {"999999999999999.0", "999999999999999"},
      {"1234567890123456.0", "1234567890123460"},
      {"0.1 * 3", "0.3"},
      {"1e-7", "0.0000001"},
  };
  for (const auto& c : cases) {
    auto row = connection.OpenRecordset(std::string("SELECT ") + c.expression);
    EXPECT_EQ(row.Field(0), c.text) << c.expression;
  }
}

// A prepared query keeps its columns between runs, yet sees a column added since.
TEST_P(RecordsetTest, PreparedQueriesSeeColumnsAddedToTheirTables) {
  auto everyone = connection.Prepare("SELECT * FROM People WHERE ID = ?");
  EXPECT_EQ(everyone.Open({1}).FieldCount(), 6);
  EXPECT_EQ(everyone.Open({2}).Field("name"), "bob");
  connection.ExecuteScript("ALTER TABLE People ADD COLUMN Nickname VARCHAR(20) DEFAULT 'Bo'");
  auto row = everyone.Open({2});
  EXPECT_EQ(row.FieldCount(), 7);
  EXPECT_EQ(row.Field("Nickname"), "Bo");
  EXPECT_EQ(row.Field("Name"), "bob");
}
