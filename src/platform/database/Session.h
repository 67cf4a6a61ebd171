#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/database/FieldText.h"
#include "platform/database/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace halcyra::platform::database {
class Statement;
}

// Internal to the database library: the open database shared by a connection, its
// prepared statements and its recordsets.
namespace halcyra::platform::database::detail {

struct PgLink;

// One of the two: an SQLite database (handle) or a PostgreSQL server (pg).
struct Session {
  explicit Session(sqlite3* h) : handle(h) {}
  explicit Session(std::shared_ptr<PgLink> link) : handle(nullptr), pg(std::move(link)) {}
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  sqlite3* handle;
  std::shared_ptr<PgLink> pg;
  // The transaction this connection began, if any. The engine may end it on its own
  // after an error (a full disk, an I/O error): see CheckTransaction.
  bool in_transaction = false;
};

// Raises when the connection began a transaction that the engine has since rolled
// back after an error: a statement run now would commit on its own, outside the
// transaction its caller believes in.
void CheckTransaction(Session& session);

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const;
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Translates and prepares one statement; raises on a malformed one or on text
// after it.
StatementPtr PrepareOne(Session& session, const std::string& jet_sql);
// Binds every parameter; raises when the count differs from the placeholders.
void BindAll(Session& session, sqlite3_stmt* statement, const std::vector<Value>& parameters);
// One step; true for a row, false when done. Raises on an error.
bool Step(Session& session, sqlite3_stmt* statement);

// Finds a std::string key by a string_view, without a copy.
struct NameHash {
  // The standard library looks this member up by its own name to allow lookups by
  // string_view; it cannot follow our naming.
  using is_transparent = void;  // NOLINT(readability-identifier-naming)
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

struct Columns {
  std::vector<std::string> names;
  std::vector<ColumnKind> kinds;
  // Lower-case name, last column wins.
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> index_by_name;

  // The column of a name in any letter case; -1 when there is none.
  int IndexOf(std::string_view name) const;
};
// A statement's columns, read from its metadata.
std::shared_ptr<const Columns> ColumnsOf(sqlite3_stmt* statement);

// The columns of a prepared statement as last read, read again once a schema change
// has prepared the statement again.
struct ColumnCache {
  std::shared_ptr<const Columns> columns;
  int prepared = -1;  // the statement's re-preparation count when they were read

  std::shared_ptr<const Columns> Of(sqlite3_stmt* statement);
};

Statement MakeStatement(std::shared_ptr<Session> session, StatementPtr statement);
// A statement of a PostgreSQL session: sent with its parameters each time it runs.
Statement MakePgStatement(std::shared_ptr<Session> session, std::string jet_sql);

}  // namespace halcyra::platform::database::detail
