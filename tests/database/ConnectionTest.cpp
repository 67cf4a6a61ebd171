#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "DatabaseFixture.h"
#include "platform/Text.h"
#include "platform/database/DatabaseError.h"

using namespace halcyra::platform;
using namespace halcyra::platform::database;

TEST_F(DatabaseFixture, ConnectionStringsOfEitherStyleOpenTheSameFile) {
  connection.Execute("INSERT INTO People (ID, [Name]) VALUES (1, 'Ann')");
  const std::string strings[] = {
      "Data Source=" + path,
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False;",
      "provider=x; data source = \"" + path + "\" ; User ID=Admin;Password=;",
      "Data Source='" + path + "';Busy Timeout=100",
  };
  for (const auto& text : strings) {
    Connection other(text);
    EXPECT_EQ(other.DataSource(), path) << text;
    EXPECT_EQ(other.OpenRecordset("SELECT [Name] FROM People").Field("Name"), "Ann") << text;
  }
}

TEST_F(DatabaseFixture, UnusableConnectionsNameTheProblem) {
  const std::string missing = folder.File("missing.mdb");
  const std::string not_a_database = folder.File("notes.txt");
  {
    std::FILE* file = std::fopen(not_a_database.c_str(), "w");
    std::fputs("this is not a database file, just some text that is long enough", file);
    std::fclose(file);
  }
  struct Case {
    std::string connection_string;
    std::string expected;
  } cases[] = {
      {"", "no Data Source"},
      {"Provider=Microsoft.Jet.OLEDB.4.0", "no Data Source"},
      {"Data Source=", "no Data Source"},
      {"just some words", "has no \"=\""},
      {"Data Source=\"" + path, "not closed"},
      {"Data Source=" + path + ";Busy Timeout=soon", "Busy Timeout"},
      {"Data Source=" + missing, "Could not find file '" + missing + "'"},
      {"Data Source=" + folder.path(), "is a folder"},
      {"Data Source=" + not_a_database, "not a usable database"},
  };
  for (const auto& c : cases) {
    const AutomationError error = ErrorOf([&] { Connection bad(c.connection_string); });
    EXPECT_EQ(error.number(), kDatabaseError) << c.connection_string;
    EXPECT_TRUE(Contains(error.description(), c.expected))
        << c.connection_string << " -> " << error.description();
  }
  // A missing file is never created as an empty database.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(DatabaseFixture, PasswordsInTheConnectionStringAreNotRepeatedInErrors) {
  const AutomationError error =
      ErrorOf([&] { Connection bad("Password=Secret123;Data Source=" + folder.File("x.mdb")); });
  EXPECT_FALSE(Contains(error.description(), "Secret123")) << error.description();
}

// Mode=Read: for reading only, whatever characters the path holds, and never a write.
TEST_F(DatabaseFixture, AReadModeConnectionReadsAndNeverWrites) {
  connection.Execute("INSERT INTO People (ID, [Name]) VALUES (1, 'Ann')");
  const std::string odd = folder.File("claims 100%?#1.db");
  // The last connection's close writes everything into the file itself.
  connection.Close();
  std::filesystem::copy_file(path, odd);
  connection.Open("Data Source=" + path);
  for (const std::string& file : {path, odd}) {
    Connection reader("Data Source=" + file + ";Mode=Read");
    EXPECT_EQ(reader.OpenRecordset("SELECT [Name] FROM People").Field(0), "Ann") << file;
    const AutomationError error =
        ErrorOf([&] { reader.Execute("INSERT INTO People (ID) VALUES (2)"); });
    EXPECT_EQ(error.number(), kDatabaseError);
    EXPECT_TRUE(Contains(error.description(), "readonly")) << error.description();
  }
  // What the writer commits meanwhile, a new read sees.
  Connection reader("Data Source=" + path + "; mode = read");
  connection.Execute("UPDATE People SET [Name] = 'Bo'");
  EXPECT_EQ(reader.OpenRecordset("SELECT [Name] FROM People").Field(0), "Bo");
  EXPECT_EQ(connection.OpenRecordset("SELECT COUNT(*) FROM People").Field(0), "1");
  const std::string not_a_database = folder.File("notes.txt");
  std::FILE* file = std::fopen(not_a_database.c_str(), "w");
  std::fputs("this is not a database file, just some text that is long enough", file);
  std::fclose(file);
  EXPECT_EQ(
      ErrorOf([&] { Connection bad("Data Source=" + not_a_database + ";Mode=Read"); }).number(),
      kDatabaseError);
}

TEST_F(DatabaseFixture, FilesOpenInWalMode) {
  EXPECT_EQ(connection.OpenRecordset("PRAGMA journal_mode").Field(0), "wal");
}

TEST_P(BothBackends, MalformedStatementsAndWrongParameterCountsAreErrors) {
  struct Case {
    std::string sql;
    std::vector<Value> parameters;
    std::string expected;
  } cases[] = {
      {"SELEC * FROM People", {}, "syntax error"},
      {"SELECT * FROM Nobody", {}, "no such table: Nobody"},
      {"SELECT NoColumn FROM People", {}, "no such column: NoColumn"},
      {"SELECT * FROM People WHERE ID = ?", {}, "1 parameters but 0 values"},
      {"SELECT * FROM People", {1}, "0 parameters but 1 values"},
      {"DELETE FROM People; DROP TABLE People", {}, "after the end of the statement"},
      {"SELECT Day('not a date')", {}, "not a date"},
  };
  for (const auto& c : cases) {
    const AutomationError error = ErrorOf([&] { connection.Execute(c.sql, c.parameters); });
    EXPECT_EQ(error.number(), kDatabaseError) << c.sql;
    // PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(Contains(AsciiLowerCase(error.description()), AsciiLowerCase(c.expected)))
        << c.sql << " -> " << error.description();
  }
  // The table survived the statement with a second part.
  EXPECT_NO_THROW(connection.Execute("SELECT COUNT(*) FROM People"));
}

TEST_P(BothBackends, ALockedDatabaseGivesAnErrorThatSaysSo) {
  connection.BeginTrans();
  connection.Execute("INSERT INTO People (ID) VALUES (1)");
  Connection other(ImpatientConnectionString());
  for (const auto& write :
       {std::function<void()>([&] { other.BeginTrans(); }),
        std::function<void()>([&] { other.Execute("INSERT INTO People (ID) VALUES (1)"); })}) {
    const AutomationError error = ErrorOf(write);
    EXPECT_EQ(error.number(), kDatabaseError);
    EXPECT_TRUE(Contains(error.description(), "locked")) << error.description();
  }
  // Readers are not blocked by the writer (WAL) and see the last committed state.
  EXPECT_EQ(other.OpenRecordset("SELECT COUNT(*) FROM People").Field(0), "0");
  connection.CommitTrans();
  EXPECT_EQ(other.Execute("INSERT INTO People (ID) VALUES (2)"), 1);
}

TEST_P(BothBackends, TransactionsCommitAndRollBack) {
  connection.BeginTrans();
  connection.Execute("INSERT INTO People (ID) VALUES (1)");
  connection.CommitTrans();
  connection.BeginTrans();
  EXPECT_EQ(connection.Execute("DELETE FROM People"), 1);
  connection.RollbackTrans();
  EXPECT_EQ(connection.OpenRecordset("SELECT COUNT(*) FROM People").Field(0), "1");

  EXPECT_TRUE(Contains(ErrorOf([&] { connection.CommitTrans(); }).description(),
                       "No transaction is active"));
  connection.BeginTrans();
  EXPECT_TRUE(
      Contains(ErrorOf([&] { connection.BeginTrans(); }).description(), "already in progress"));
  // Closing with an open transaction rolls it back.
  connection.Execute("DELETE FROM People");
  connection.Close();
  Connection reopened(connection_string);
  EXPECT_EQ(reopened.OpenRecordset("SELECT COUNT(*) FROM People").Field(0), "1");
}

TEST_P(BothBackends, PreparedStatementsRebindPerRowAndKeepApostrophes) {
  auto insert = connection.Prepare("INSERT INTO People (ID, [Name], Paid) VALUES (?, ?, ?)");
  const std::string names[] = {"O'Neil", "D''Angelo", "Smith; DROP TABLE People; --"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(insert.Execute({i + 1, names[i], 10.5 * i}), 1);

  auto by_name = connection.Prepare("SELECT ID FROM People WHERE [Name] = ?");
  for (int i = 0; i < 3; ++i) {
    auto rows = by_name.Open({names[i]});
    ASSERT_FALSE(rows.IsEOF()) << names[i];
    EXPECT_EQ(rows.Field("ID"), std::to_string(i + 1));
  }
  // A result stays valid while the statement runs again with other values.
  auto first = by_name.Open({names[0]});
  auto second = by_name.Open({names[1]});
  EXPECT_EQ(first.Field(0), "1");
  EXPECT_EQ(second.Field(0), "2");
  EXPECT_TRUE(by_name.Open({"Nobody"}).IsEOF());
  EXPECT_EQ(connection.OpenRecordset("SELECT [Name] FROM People WHERE ID = 1").Field(0), "O'Neil");
}

// A large value written in pieces straight into its row reads back byte for byte; the
// pieces must add up to the size announced, and a size over the limit fails before
// anything is written.
TEST_P(BothBackends, LargeValuesAreWrittenIntoTheRowInPieces) {
  connection.ExecuteScript(
      "CREATE TABLE Docs (ID INTEGER PRIMARY KEY, Owner TEXT, Body LONGTEXT);");
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "<SEG N=\"" + std::to_string(i) + "'\"/>";
  const auto write_in = [&text](std::size_t piece) {
    return [&text, piece](const Connection::PieceWriter& write) {
      for (std::size_t at = 0; at < text.size(); at += piece)
        write(std::string_view(text).substr(at, piece));
    };
  };
  const long long id =
      connection.InsertWritten("INSERT INTO Docs (Owner, Body) VALUES (?, ?)", {"O'Hara", nullptr},
                               1, "Docs", "Body", text.size(), write_in(65536));
  Recordset row = connection.OpenRecordset(
      "SELECT Owner, Body, length(Body) AS Size FROM Docs WHERE ID = ?", {id});
  EXPECT_EQ(row.Field("Owner"), "O'Hara");
  EXPECT_EQ(row.Field("Body"), text);
  EXPECT_EQ(row.Field("Size"), std::to_string(text.size()));
  if (!OnPostgres()) {
    EXPECT_EQ(connection.OpenRecordset("SELECT typeof(Body) FROM Docs").Field(0), "text")
        << "what readers that go by storage class expect";
  }
  EXPECT_EQ(connection.ReadValueStart("Docs", "Body", id, 12), text.substr(0, 12));
  EXPECT_EQ(connection.ReadValueStart("Docs", "Body", id, 10000000), text);
  EXPECT_EQ(connection.ReadValueStart("Docs", "Body", id + 1, 12), "");
  EXPECT_EQ(connection.ReadValueStart("Docs", "Owner", id, 3), "O'H");

  struct Wrong {
    const char* name;
    std::size_t announced;
    const char* error;
  };
  const Wrong wrongs[] = {{"fewer bytes than announced", text.size() + 1, "Only"},
                          {"more bytes than announced", text.size() - 1, "More than"}};
  for (const Wrong& wrong : wrongs) {
    SCOPED_TRACE(wrong.name);
    connection.BeginTrans();
    const std::string error =
        ErrorOf([&] {
          connection.InsertWritten("INSERT INTO Docs (Owner, Body) VALUES (?, ?)", {"x", nullptr},
                                   1, "Docs", "Body", wrong.announced, write_in(7000));
        }).description();
    connection.RollbackTrans();
    EXPECT_TRUE(Contains(error, wrong.error)) << error;
  }

  connection.LimitLargestValue(1000);
  EXPECT_EQ(connection.LargestValue(), 1000u);
  bool written = false;
  const std::string error =
      ErrorOf([&] {
        connection.InsertWritten("INSERT INTO Docs (Owner, Body) VALUES (?, ?)", {"x", nullptr}, 1,
                                 "Docs", "Body", 1001,
                                 [&written](const Connection::PieceWriter&) { written = true; });
      }).description();
  EXPECT_TRUE(Contains(error, "1001 bytes is larger")) << error;
  EXPECT_FALSE(written);
  EXPECT_EQ(connection.OpenRecordset("SELECT COUNT(*) FROM Docs").Field(0), "1");
}

// A large value is written into the pages of its row: the engine holds it once, as
// zeros, while it builds the row (wherever the column is), never a second time, and
// the value keeps the text storage class.
TEST_F(DatabaseFixture, ALargeValueIsHeldByTheEngineAtMostOnce) {
  connection.ExecuteScript(
      "CREATE TABLE BodyLast (ID INTEGER PRIMARY KEY, Created TEXT, Body LONGTEXT);"
      "CREATE TABLE BodyFirst (ID INTEGER PRIMARY KEY, Body LONGTEXT, Created TEXT);");
  constexpr std::size_t kSize = 32u << 20;
  const std::string piece(65536, 'x');
  const auto write = [&piece](const Connection::PieceWriter& writer) {
    for (std::size_t at = 0; at < kSize; at += piece.size()) writer(piece);
  };
  ASSERT_GT(sqlite3_memory_used(), 0) << "the engine does not count its memory";
  for (const char* table : {"BodyLast", "BodyFirst"}) {
    SCOPED_TRACE(table);
    const sqlite3_int64 before = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    connection.InsertWritten(
        std::string("INSERT INTO ") + table + " (Created, Body) VALUES ('2026-12-16 10:00:00', ?)",
        {nullptr}, 0, table, "Body", kSize, write);
    const sqlite3_int64 most = sqlite3_memory_highwater(0) - before;
    EXPECT_LT(most, static_cast<sqlite3_int64>(kSize + kSize / 8));
    EXPECT_EQ(
        connection.OpenRecordset(std::string("SELECT length(Body) || typeof(Body) FROM ") + table)
            .Field(0),
        std::to_string(kSize) + "text");
  }
}
