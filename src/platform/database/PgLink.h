#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/database/AnnouncedSize.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/database/Value.h"

// Internal to the database library: the PostgreSQL side of a connection. The
// statements arrive in the Jet dialect and are translated for PostgreSQL; results
// are read whole and read as the SQLite side's do.
using PGconn = struct pg_conn;
using PGresult = struct pg_result;

namespace halcyra::platform::database::detail {

struct PgResultDeleter {
  void operator()(PGresult* result) const;
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultDeleter>;

// One open server connection. Not thread-safe; the connection that owns it (and its
// statements and recordsets, which share it) belong to one thread at a time.
struct PgLink {
  PgLink() = default;
  ~PgLink();
  PgLink(const PgLink&) = delete;
  PgLink& operator=(const PgLink&) = delete;

  PGconn* connection = nullptr;
  // postgresql://user@host:port/database, never with a password.
  std::string display;
  std::size_t largest_value = 0;
  // The type of Jet yes/no columns, and per table the columns of that type (by
  // column number), read once per table and forgotten after a schema change.
  unsigned yes_no_type = 0;
  std::unordered_map<unsigned, std::vector<bool>> yes_no_columns;
};

// True when the text is a PostgreSQL connection string: a postgresql:// or
// postgres:// URI, or a libpq keyword string that names a host, a database or a
// service. Anything else is the SQLite side's.
bool IsPgConnectionString(const std::string& text);
// Connects and makes sure the database has what the dialect relies on. The password
// comes from the libpq password file or PGPASSWORD only: a connection string that
// carries one is refused. Errors never repeat the connection string.
std::shared_ptr<PgLink> PgConnect(const std::string& text);

// Runs one Jet statement; raises on an error (mapped onto the SQLite side's texts).
PgResultPtr PgRun(PgLink& link, std::string_view jet_sql, const std::vector<Value>& parameters);
// The rows changed by a statement.
long long PgChanged(PGresult* result);
// A recordset of every row of a query's result.
Recordset PgRecordset(PgLink& link, PGresult* result, CursorType cursor, bool forward_only);
// Runs SQL as it is, several statements at a time (transaction control, scripts).
void PgRunScript(PgLink& link, const std::string& sql, const std::string& context);
// A script of SQLite statements (schemas), each translated for PostgreSQL.
void PgExecuteScript(PgLink& link, const std::string& script);

// Transactions: a write transaction takes one lock for the whole database, so
// writers follow one another as they do on the SQLite side (waiting at most the
// connection's lock_timeout); a snapshot is a REPEATABLE READ READ ONLY transaction.
void PgBegin(PgLink& link, TransactionKind kind);
void PgCommit(PgLink& link);
// Quiet when there is nothing left to roll back.
void PgRollback(PgLink& link);
// True when an error has aborted the open transaction: statements fail until it ends.
bool PgTransactionFailed(const PgLink& link);
bool PgInTransactionBlock(const PgLink& link);

// Connection::InsertWritten and ReadValueStart; the row id is the table's one-column
// primary key (an identity for InsertWritten).
long long PgInsertWritten(PgLink& link, std::string_view sql, std::vector<Value> parameters,
                          std::size_t large, AnnouncedSize& announced,
                          const std::function<void(const Connection::PieceWriter&)>& write);
std::string PgReadValueStart(PgLink& link, std::string_view table, std::string_view column,
                             long long row_id, std::size_t bytes);

}  // namespace halcyra::platform::database::detail
