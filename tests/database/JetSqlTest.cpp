#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "platform/database/JetDate.h"
#include "platform/database/JetDialect.h"

using namespace halcyra::platform;
using namespace halcyra::platform::database;

TEST(JetDialect, RewritesOnlyWhatSqliteReadsDifferently) {
  struct Case {
    const char* jet;
    const char* sqlite;
  } cases[] = {
      {"SELECT TOP 1 GroupName FROM MemberNoXPayers",
       "SELECT GroupName FROM MemberNoXPayers LIMIT 1"},
      {"SELECT TOP 5 * FROM T ORDER BY A;", "SELECT * FROM T ORDER BY A LIMIT 5;"},
      {"SELECT X FROM T WHERE A IN (SELECT TOP 2 B FROM U ORDER BY B) AND C = 1",
       "SELECT X FROM T WHERE A IN (SELECT B FROM U ORDER BY B LIMIT 2) AND C = 1"},
      {"SELECT M.FirstName+' '+M.LastName AS N FROM M",
       "SELECT M.FirstName||' '||M.LastName AS N FROM M"},
      {"SELECT Format(A, 'YYYYMMDD') + '-' + Format(B, 'YYYYMMDD')",
       "SELECT Format(A, 'YYYYMMDD') || '-' || Format(B, 'YYYYMMDD')"},
      {"SELECT CStr(X) + Trim(Y)", "SELECT CStr(X) || Trim(Y)"},
      {"SELECT A + 1, SUM(B) + C FROM T", "SELECT A + 1, SUM(B) + C FROM T"},
      {"UPDATE T SET D = Now WHERE N = \"It's\"", "UPDATE T SET D = Now() WHERE N = 'It''s'"},
      {"SELECT 'TOP 3 + x', [Top] FROM T", "SELECT 'TOP 3 + x', [Top] FROM T"},
      {"SELECT T.Now, Now() FROM T", "SELECT T.Now, Now() FROM T"},
      {"SELECT IIf(IsNull(R.NextDate),-1,0)", "SELECT IIf(((R.NextDate) IS NULL),-1,0)"},
      {"SELECT Left(A, 2) FROM T LEFT JOIN U ON 1", "SELECT JetLeft(A, 2) FROM T LEFT JOIN U ON 1"},
      // Text columns that a statement defines compare without regard to case.
      {"CREATE TABLE T (A TEXT(50), B INTEGER, C varchar(2) NOT NULL, D MEMO, E TEXT COLLATE "
       "BINARY)",
       "CREATE TABLE T (A TEXT(50) COLLATE NOCASE, B INTEGER, C varchar(2) COLLATE NOCASE NOT "
       "NULL, D MEMO COLLATE NOCASE, E TEXT COLLATE BINARY)"},
      {"ALTER TABLE Claims ADD COLUMN PayMethod varchar(1)",
       "ALTER TABLE Claims ADD COLUMN PayMethod varchar(1) COLLATE NOCASE"},
      {"ALTER TABLE Claims ADD PaymentInfo VARCHAR(100)",
       "ALTER TABLE Claims ADD PaymentInfo VARCHAR(100) COLLATE NOCASE"},
      {"SELECT CAST(A AS TEXT), Text FROM T", "SELECT CAST(A AS TEXT), Text FROM T"},
      {"SELECT * FROM T WHERE D >= #3/5/2024# AND E < #2024-03-05 14:07:09# AND F = '#1#'",
       "SELECT * FROM T WHERE D >= '2024-03-05 00:00:00' AND E < '2024-03-05 14:07:09' AND F = "
       "'#1#'"},
      // A comment passes through; its apostrophe starts no text.
      {"SELECT TOP 1 A -- the client's\nFROM T WHERE B = \"x\"",
       "SELECT A -- the client's\nFROM T WHERE B = 'x' LIMIT 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateJetSql(c.jet), c.sqlite) << c.jet;
}

TEST_P(BothBackends, JetFunctionsGiveJetResults) {
  struct Case {
    const char* expression;
    const char* text;  // as a field reads: NULL reads ""
  } cases[] = {
      {"Format('2024-03-05 14:07:09', 'YYYYMMDD')", "20240305"},
      {"Format('2024-03-05', 'yyyymmdd')", "20240305"},
      {"Format('3/5/2024', 'YYYYMMDD')", "20240305"},
      {"Format('2024-03-05 14:07:09', 'yyyy-mm-dd hh:nn:ss')", "2024-03-05 14:07:09"},
      {"Format('2024-03-05 14:07:09', 'hh:mm')", "14:07"},
      {"Format('2024-03-05 14:07:09', 'mm/dd/yy')", "03/05/24"},
      {"Format('2024-03-05', 'd-mmm-yyyy dddd')", "5-Mar-2024 Tuesday"},
      {"Format(45356, 'YYYYMMDD')", "20240305"},  // a Jet serial date
      {"Format(NULL, 'YYYYMMDD')", ""},
      {"IsNull(Format(NULL, 'YYYYMMDD'))", "0"},  // a zero-length string, not Null
      {"Format(1234.5, '0.00')", "1234.50"},
      {"Format(7, '000')", "007"},
      {"Format(1234567.891, '#,##0.00')", "1,234,567.89"},
      {"Format('abc', 'YYYYMMDD')", "abc"},
      {"IIf(1 = 1, 'yes', 'no')", "yes"},
      {"IIf(NULL, 'yes', 'no')", "no"},
      {"IIf(IsNull(NULL), -1, 5)", "-1"},
      {"IsNull(NULL)", "1"},
      {"IsNull('')", "0"},
      {"Len('O''Neil')", "6"},
      {"Len('')", "0"},
      {"Len(NULL)", ""},
      {"Len(12345)", "5"},
      {"Len('caf\xC3\xA9')", "4"},
      {"Trim('  a b  ')", "a b"},
      {"LTrim('  a ')", "a "},
      {"RTrim('  a ')", "  a"},
      {"Trim(NULL)", ""},
      {"CStr(12.5)", "12.5"},
      {"CStr(-3)", "-3"},
      {"CStr(NULL)", ""},
      {"CStr(Format(MIN(NULL), 'YYYYMMDD'))", ""},
      {"Chr(65) || Chr(39)", "A'"},
      {"Chr(233)", "\xC3\xA9"},
      {"Chr(128)", "\xE2\x82\xAC"},  // Windows-1252 euro sign
      {"Chr(NULL)", ""},
      {"Day('2024-03-05 14:07:09')", "5"},
      {"Month('2024-03-05')", "3"},
      {"Year('2024-03-05')", "2024"},
      {"Year(NULL)", ""},
      {"DateDiff('d', '2024-02-28', '2024-03-01')", "2"},
      {"DateDiff('d', '2024-03-01 23:59:00', '2024-03-02 00:01:00')", "1"},
      {"DateDiff('d', '2024-03-10', '2024-03-01')", "-9"},
      {"DateDiff('m', '2023-12-31', '2024-01-01')", "1"},
      {"DateDiff('yyyy', '2023-12-31', '2024-01-01')", "1"},
      {"DateDiff('d', NULL, '2024-03-01')", ""},
      {"Left('abcdef', 2) || Mid('abcdef', 3, 2) || Right('abcdef', 1)", "abcdf"},
      {"UCase('o''neil')", "O'NEIL"},
      {"Nz(NULL, 0)", "0"},
  };
  for (const auto& c : cases) {
    std::string text;
    try {
      text = connection.OpenRecordset(std::string("SELECT ") + c.expression).Field(0);
    } catch (const AutomationError& error) {
      text = "error: " + error.description();
    }
    EXPECT_EQ(text, c.text) << c.expression;
  }
}

TEST_P(BothBackends, DateAndNowFollowTheClock) {
  const DateTime before = LocalNow();
  auto rows = connection.OpenRecordset("SELECT Date(), Now, DateDiff('d', Date(), Now())");
  const DateTime after = LocalNow();
  const std::string today = rows.Field(0);
  EXPECT_TRUE(today == StorageText({before.year, before.month, before.day, 0, 0, 0}) ||
              today == StorageText({after.year, after.month, after.day, 0, 0, 0}))
      << today;
  EXPECT_EQ(rows.Field(1).size(), 19u);
  EXPECT_EQ(rows.Field(2), "0");
}

TEST_P(BothBackends, JetStatementsRunUnchanged) {
  connection.Execute(
      "INSERT INTO People (ID, [Name], Born) VALUES (1, 'Mary', '2024-01-02'), (2, 'Liam', NULL)");
  auto rows = connection.OpenRecordset(
      "SELECT TOP 1 CStr(Format(Born, 'YYYYMMDD') + '-' + Format(Born, 'YYYYMMDD')) AS Span, "
      "[Name] + ' ' + 'Smith' AS FullName, IIf(IsNull(Born), -1, DateDiff('d', Born, "
      "'2024-01-12')) AS Age FROM People ORDER BY ID");
  EXPECT_EQ(rows.Field("Span"), "20240102-20240102");
  EXPECT_EQ(rows.Field("FullName"), "Mary Smith");
  EXPECT_EQ(rows.Field("Age"), "10");
  rows.MoveNext();
  EXPECT_TRUE(rows.IsEOF());
  EXPECT_EQ(connection
                .OpenRecordset("SELECT COUNT(*) FROM People WHERE Born > #1/1/2024# AND "
                               "Born < #2024-01-02 00:00:01#")
                .Field(0),
            "1");
}
