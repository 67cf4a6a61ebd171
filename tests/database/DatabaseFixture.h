#pragma once

#include <gtest/gtest.h>

#include "ErrorOf.h"

#include <functional>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

enum class Backend { kSqlite, kPostgres };

// A fresh, empty database of the throw-away PostgreSQL cluster (the test run's, or
// one the test program starts on first use and stops at its end), dropped with the
// object.
class PostgresDatabase {
 public:
  PostgresDatabase();
  ~PostgresDatabase();
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  const std::string& ConnectionString() const { return connection_string_; }

 private:
  std::string name_;
  std::string connection_string_;
};
// The same database with a lock timeout of a millisecond: it never waits for a writer.
std::string Impatient(const std::string& postgres_connection_string);

// A fresh database with one small table of every kind of column.
template <typename Base>
struct DatabaseOf : Base {
  TempFolder folder;
  std::string path = folder.File("claims.db");
  std::optional<PostgresDatabase> postgres;
  Backend backend = Backend::kSqlite;
  std::string connection_string;
  halcyra::platform::database::Connection connection;

  void OpenFresh(Backend which) {
    backend = which;
    if (which == Backend::kSqlite) {
      halcyra::platform::database::Connection::CreateDatabaseFile(path);
      connection_string = "Data Source=" + path;
    } else {
      connection_string = postgres.emplace().ConnectionString();
    }
    connection.Open(connection_string);
    connection.ExecuteScript(
        "CREATE TABLE People (ID INTEGER PRIMARY KEY, [Name] VARCHAR(50), Active BIT, "
        "Born DATETIME, Paid MONEY, Visits INTEGER);");
  }
  bool OnPostgres() const { return backend == Backend::kPostgres; }
  // A second connection to the same database that fails at once where it would wait
  // for another writer.
  std::string ImpatientConnectionString() const {
    return OnPostgres() ? Impatient(connection_string) : connection_string + ";Busy Timeout=0";
  }
};

// Cases of the SQLite file alone (its modes, files, memory, triggers).
struct DatabaseFixture : DatabaseOf<::testing::Test> {
  void SetUp() override { OpenFresh(Backend::kSqlite); }
};

// Cases that hold on either engine: every TEST_P of this fixture runs on both.
struct BothBackends : DatabaseOf<::testing::TestWithParam<Backend>> {
  void SetUp() override { OpenFresh(GetParam()); }
};

inline void PrintTo(Backend backend, std::ostream* out) {
  *out << (backend == Backend::kSqlite ? "SQLite" : "PostgreSQL");
}

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::kSqlite ? "Sqlite" : "Postgres";
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
