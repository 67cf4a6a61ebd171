/*
 * Helpers for database-upgrade tests. They build a database file at the pre-upgrade schema level
 * and run the installer's upgrade sequence on it. They then read files back through SQLite
 * directly, not through the product's connection layer. SchemaOf and Dump turn a file into
 * comparable text: a map of each table's columns and indexes or each view's definition, and a dump
 * of every definition and row. RawDatabase reports failures with ADD_FAILURE and returns empty
 * results, so a broken query fails the test without throwing. NULL prints as the bare word NULL
 * and values print in single quotes, so NULL and "" stay apart.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "platform/database/Connection.h"
#include "setup/upgrade/DatabaseUpgrade.h"

namespace upgrade_test {

using Row = std::vector<std::optional<std::string>>;

// Reads in text mode; a missing file yields an empty string with no error reported.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The schema before the upgrade, as shipped beside the current one.
inline std::string SchemaBeforeUpgrade() {
  // HALCYRA_SCHEMA_DIR must be defined at build time as a directory string; it is concatenated as
  // text.
  return ReadText(std::string(HALCYRA_SCHEMA_DIR) + "/claims-before-upgrade.sql");
}

// A database file at the level before the upgrade.
inline void CreateOldDatabase(const std::string& path) {
  // The file is created before Connection opens it, and the old schema's script then builds its
  // tables inside it.
  halcyra::platform::database::Connection::CreateDatabaseFile(path);
  halcyra::platform::database::Connection connection("Data Source=" + path);
  connection.ExecuteScript(SchemaBeforeUpgrade());
}

// The engine itself, without the database layer: what the file holds, NULL apart
// from the empty text, and the engine's own column metadata.
class RawDatabase {
 public:
  // There is no SQLITE_OPEN_CREATE flag, so a missing file fails to open rather than appearing as
  // an empty database; the failure only records a test failure and construction goes on.
  explicit RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path;
  }
  // sqlite3_close accepts a null handle, so this is harmless when the open failed early.
  ~RawDatabase() { sqlite3_close(handle_); }
  // Copying is deleted because two objects would close the same handle.
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  // Every value comes back as text, so an integer 3 reads "3", and SQL NULL becomes an empty
  // optional; a statement that fails to prepare gives no rows, and a step error simply ends the
  // list.
  std::vector<Row> Query(const std::string& sql) const {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in sql is prepared; the tail is not asked for, so any further
    // statements are ignored.
    if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle_);
      return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        // The type is checked before sqlite3_column_text, because that call returns a null pointer
        // for NULL, which cannot build a std::string.
        if (sqlite3_column_type(statement, i) == SQLITE_NULL)
          row.emplace_back();
        else
          row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  // Runs every statement in sql and stops at the first failure; the message SQLite allocated is
  // reported and then freed.
  void Execute(const std::string& sql) const {
    char* error = nullptr;
    if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "");
      sqlite3_free(error);
    }
  }

  // Declared type, collation, NOT NULL, key part and autoincrement of one column.
  std::string ColumnMetadata(const std::string& table, const std::string& column) const {
    const char* type = nullptr;
    const char* collation = nullptr;
    int not_null = 0, key = 0, autoincrement = 0;
    // Looks only in the "main" schema; a missing table or column gives "?".
    if (sqlite3_table_column_metadata(handle_, "main", table.c_str(), column.c_str(), &type,
                                      &collation, &not_null, &key, &autoincrement) != SQLITE_OK)
      return "?";
    // A column declared TEXT NOT NULL COLLATE NOCASE reads "TEXT collate NOCASE not null".
    return std::string(type ? type : "") + " collate " + (collation ? collation : "") +
           (not_null ? " not null" : "") + (key ? " key" : "") +
           (autoincrement ? " autoincrement" : "");
  }

 private:
  sqlite3* handle_ = nullptr;
};

inline std::string Text(const std::optional<std::string>& value) {
  return value ? "'" + *value + "'" : "NULL";
}

// Every value is followed by "|", the last one too: {"1", NULL} gives "'1'|NULL|".
inline std::string Join(const Row& row) {
  std::string out;
  for (const auto& value : row) out += Text(value) + "|";
  return out;
}

// Each run of white space becomes one space, and leading white space is dropped: "  CREATE\n\tVIEW
// v" gives "CREATE VIEW v", while "a \n" gives "a ".
inline std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Per table: every column (by name) with its type, collation, NOT NULL, default and
// key part, and every index with its columns; per view: its columns and definition.
inline std::map<std::string, std::string> SchemaOf(const std::string& path) {
  RawDatabase db(path);
  std::map<std::string, std::string> schema;
  for (const auto& object : db.Query(
           "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view') AND name "
           "NOT LIKE 'sqlite_%'")) {
    // type and name are never NULL in sqlite_master, so they are dereferenced unchecked.
    const std::string type = *object[0], name = *object[1];
    std::vector<std::string> columns;
    for (const auto& column :
         db.Query("SELECT name, dflt_value, pk FROM pragma_table_info('" + name + "')")) {
      // dflt_value is the default's SQL text, so DEFAULT 0 ends the line with "default '0' pk 0".
      std::string text = *column[0] + ": " + db.ColumnMetadata(name, *column[0]);
      text += " default " + Text(column[1]) + " pk " + *column[2];
      // For a view only the column name is kept, not its metadata.
      columns.push_back(type == "view" ? *column[0] : text);
    }
    std::string description;
    if (type == "table") {
      // The text starts with the name, so this orders by name. A column appended by ALTER TABLE
      // compares equal to the same column declared mid-table.
      std::sort(columns.begin(), columns.end());
      for (const auto& index : db.Query("SELECT name, \"unique\", origin, partial FROM "
                                        "pragma_index_list('" +
                                        name + "') ORDER BY name")) {
        description += "index " + Join(index) + ":";
        // key = 1 drops the auxiliary entries index_xinfo adds, such as the rowid. Ordering by
        // seqno keeps the index's column order, which does matter.
        for (const auto& part : db.Query("SELECT name, desc, coll FROM pragma_index_xinfo('" +
                                         *index[0] + "') WHERE key = 1 ORDER BY seqno"))
          description += " " + Join(part);
        description += "\n";
      }
    } else {
      // A view is compared by its whole CREATE VIEW text, with the white space collapsed.
      description = "view " + Collapsed(*object[2]) + "\n";
    }
    for (const auto& column : columns) description += column + "\n";
    schema[type + " " + name] = description;
  }
  return schema;
}

// Every object's definition and every table row, NULL told apart from "". With
// loose_layout, definitions compare with their runs of white space collapsed.
inline std::string Dump(const std::string& path, bool loose_layout = false) {
  RawDatabase db(path);
  std::string out;
  for (auto object :
       db.Query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")) {
    if (loose_layout && object[3]) object[3] = Collapsed(*object[3]);
    out += Join(object) + "\n";
    // Only tables get their rows dumped; indexes, views and triggers give just their definition
    // line.
    if (*object[0] != "table") continue;
    // SELECT * keeps the declared column order, so unlike SchemaOf a dump differs when the same
    // columns sit in other positions.
    for (const auto& row : db.Query("SELECT * FROM \"" + *object[1] + "\" ORDER BY rowid"))
      out += "  " + Join(row) + "\n";
  }
  return out;
}

// The installer's sequence of the upgrade; the error it leaves pending.
inline std::optional<halcyra::platform::AutomationError> RunUpgrade(
    const std::string& path, const std::string& forms_file = "") {
  halcyra::setup::upgrade::DatabaseUpgrade upgrade;
  upgrade.OpenDatabase("Data Source=" + path, "/opt/halcyra/Settings.tws");
  // The stored query and the forms import run only when the schema upgrade left no error pending,
  // while Close runs in every case.
  upgrade.UpgradeSchema();
  if (!upgrade.ErrorPending()) {
    upgrade.CreateStoredQuery();
    upgrade.ImportDMERCForms(forms_file);
  }
  upgrade.Close();
  // Read after Close, so an error Close itself sets is returned too.
  return upgrade.PendingError();
}

}  // namespace upgrade_test
