#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "UpgradeFixture.h"
#include "platform/database/Transaction.h"
#include "setup/upgrade/TableRebuild.h"

using namespace upgrade_test;
using halcyra::platform::database::Connection;
using halcyra::platform::database::Transaction;
using halcyra::setup::upgrade::AlterColumnType;

namespace {

struct TableRebuild : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("rebuild.db");
  Connection connection;

  void SetUp() override {
    Connection::CreateDatabaseFile(path);
    connection.Open("Data Source=" + path);
    connection.ExecuteScript(
        "CREATE TABLE Items (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, [Code] VARCHAR(5) COLLATE "
        "NOCASE NOT NULL DEFAULT 'x', \"Price, net\" MONEY, Notes VARCHAR(10) COLLATE NOCASE, "
        "CONSTRAINT UQ_Code UNIQUE (Code, Notes));"
        "CREATE INDEX Items_Price ON Items (\"Price, net\");"
        "CREATE TABLE Log (Code VARCHAR(5));"
        "CREATE TRIGGER Items_Log AFTER INSERT ON Items BEGIN INSERT INTO Log VALUES (NEW.Code); "
        "END;"
        "CREATE VIEW ItemCodes AS SELECT Code, \"Price, net\" AS Price FROM Items;"
        "INSERT INTO Items (Code, \"Price, net\", Notes) VALUES ('ab', 1.25, NULL), ('CD', NULL, "
        "'it''s');"
        "INSERT INTO Items (Code) VALUES ('gone'); DELETE FROM Items WHERE Code = 'gone';"
        "DELETE FROM Log;");
  }

  bool Alter(const std::string& column, const std::string& type) {
    Transaction transaction(connection);
    const bool changed = AlterColumnType(connection, "Items", column, type);
    transaction.Commit();
    return changed;
  }
};

}  // namespace

TEST_F(TableRebuild, AColumnChangesTypeAndEverythingElseStays) {
  const std::string rows_before = Join(RawDatabase(path).Query("SELECT * FROM Items")[1]);
  EXPECT_TRUE(Alter("code", "VARCHAR(50)"));
  EXPECT_TRUE(Alter("Price, net", "DECIMAL(18, 8)"));

  RawDatabase db(path);
  EXPECT_EQ(db.ColumnMetadata("Items", "Code"), "VARCHAR(50) collate NOCASE not null");
  EXPECT_EQ(db.ColumnMetadata("Items", "Price, net"), "DECIMAL(18, 8) collate BINARY");
  EXPECT_EQ(db.ColumnMetadata("Items", "ItemID"), "INTEGER collate BINARY key autoincrement");
  EXPECT_EQ(Join(db.Query("SELECT * FROM Items")[1]), rows_before);
  EXPECT_EQ(db.Query("SELECT COUNT(*) FROM Items")[0][0], "2");
  EXPECT_EQ(db.Query("SELECT dflt_value FROM pragma_table_info('Items') WHERE name = 'Code'")[0][0],
            "'x'");
  // Index, unique key, trigger and view all work on the new table.
  EXPECT_EQ(db.Query("SELECT name FROM pragma_index_list('Items') ORDER BY name").size(), 2u);
  connection.Execute("INSERT INTO Items (Code, \"Price, net\") VALUES ('EF', 3)");
  EXPECT_EQ(db.Query("SELECT Code FROM Log")[0][0], "EF");
  EXPECT_EQ(db.Query("SELECT Price FROM ItemCodes WHERE Code = 'ab'")[0][0], "1.25");
  // Numbers are never given out twice, that of a deleted row included.
  EXPECT_EQ(db.Query("SELECT MAX(ItemID) FROM Items")[0][0], "4");
  const auto error = ErrorOf(
      [&] { connection.Execute("INSERT INTO Items (Code, Notes) VALUES ('cd', 'IT''S')"); });
  EXPECT_NE(error.description().find("UNIQUE"), std::string::npos) << error.description();
  EXPECT_EQ(db.Query("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%Rebuilt%'")[0][0], "0");
}

TEST_F(TableRebuild, AColumnThatHasTheTypeAlreadyIsLeftAlone) {
  const std::string before = Dump(path);
  EXPECT_FALSE(Alter("Notes", "varchar(10)"));
  EXPECT_EQ(Dump(path), before);
}

TEST_F(TableRebuild, AMissingColumnOrTableOrTransactionIsAnError) {
  const std::string before = Dump(path);
  struct Case {
    const char* table;
    const char* column;
    const char* message;
  };
  const Case cases[] = {
      {"Items", "Nothing", "The column Nothing of Items does not exist"},
      {"Nowhere", "Code", "The table Nowhere does not exist"},
  };
  for (const auto& c : cases) {
    Transaction transaction(connection);
    EXPECT_EQ(
        ErrorOf([&] { AlterColumnType(connection, c.table, c.column, "TEXT"); }).description(),
        c.message);
  }
  EXPECT_EQ(ErrorOf([&] { AlterColumnType(connection, "Items", "Code", "TEXT"); }).description(),
            "A table is only rebuilt in a transaction");
  EXPECT_EQ(Dump(path), before);
}
