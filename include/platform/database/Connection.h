#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/Recordset.h"
#include "platform/database/Statement.h"
#include "platform/database/Value.h"

namespace halcyra::platform::database {

namespace detail {
struct Session;
}

enum class TransactionKind {
  // Takes the write lock at once (waiting for other writers), so it never fails
  // halfway for a lock. On PostgreSQL the lock is one advisory lock for the whole
  // database: write transactions follow one another there too, readers never wait.
  kWrite,
  // Reads one snapshot of the database, fixed at its first read; other connections
  // keep writing meanwhile (the file is in WAL mode; on PostgreSQL a REPEATABLE READ
  // READ ONLY transaction). Not for writing.
  kReadSnapshot,
};

// A connection to a claims database: an SQLite file, or a PostgreSQL database that
// several workstations share. Statements are written in the Jet dialect (TOP n, text
// "+", Format, IIf, ...) and run unchanged on either, and every value from outside
// the system is a "?" parameter. The file is opened in WAL mode with a busy timeout,
// so a second writer waits for the first instead of failing at once (on PostgreSQL,
// lock_timeout: 5 s unless the connection string's options set it). Errors are
// automation errors whose description says what went wrong, in the same words for
// the same failure on either engine. Not thread-safe: a connection, its statements
// and its recordsets belong to one thread at a time.
class Connection {
 public:
  Connection();
  // Opens at once; see Open.
  explicit Connection(const std::string& connection_string);
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  ~Connection();

  // "Data Source=<file>" (Jet-style strings with Provider and other keys as well).
  // A missing file is an error, never a new empty database. PostgreSQL:
  // "postgresql://user@host:port/database" or a libpq keyword string
  // ("host=... dbname=..."); the password comes from the libpq password file or
  // PGPASSWORD only, and a connection string that carries one is refused. The first
  // connection to a database installs what the dialect needs there (citext, the
  // jet schema), which takes the right to create in it.
  void Open(const std::string& connection_string);
  // An open transaction is rolled back. Recordsets still open keep working.
  void Close();
  bool IsOpen() const;
  // The database file of the open connection; on PostgreSQL
  // postgresql://user@host:port/database (never a password).
  const std::string& DataSource() const;

  // Runs one statement that changes rows; returns the number of rows changed.
  long long Execute(std::string_view sql, const std::vector<Value>& parameters = {});
  // Runs a query. A forward-only recordset reads as it moves; a static one reads
  // every row at once and allows Filter.
  Recordset OpenRecordset(std::string_view sql, const std::vector<Value>& parameters = {},
                          CursorType cursor = CursorType::kForwardOnly);
  Statement Prepare(std::string_view sql);

  // Receives a large value's bytes in order, a piece at a time.
  using PieceWriter = std::function<void(std::string_view piece)>;

  // Runs an INSERT whose parameter number `large` (from 0; its value in `parameters`
  // is ignored) is a text of exactly `size` bytes that `write` then hands over piece
  // by piece, written straight into the new row's `column` of `table` through the
  // engine's incremental I/O: the value is never whole in this program's memory, and
  // the engine holds it once, as zeros, only while it builds the row. It is stored as
  // text (the storage class readers of the column go by). On PostgreSQL the pieces
  // are gathered and sent as one parameter, and the row id is the identity the
  // insert drew (lastval). Raises when `write` hands
  // over more or fewer bytes, or `size` is larger than LargestValue. `table` and
  // `column` are the program's own names, never outside input. Returns the new row's
  // id.
  long long InsertWritten(std::string_view sql, const std::vector<Value>& parameters,
                          std::size_t large, std::string_view table, std::string_view column,
                          std::size_t size, const std::function<void(const PieceWriter&)>& write);

  // Up to `bytes` bytes from the start of one row's text or blob, read without loading
  // the rest of it: "" for a NULL, a number or a missing row.
  std::string ReadValueStart(std::string_view table, std::string_view column, long long row_id,
                             std::size_t bytes);

  // The largest text or blob one value may hold on this connection (the engine's
  // length limit).
  std::size_t LargestValue() const;
  // Lowers it for this connection only (tests and benchmarks of large values).
  void LimitLargestValue(std::size_t bytes);

  // One transaction at a time. Prefer the Transaction and ReadSnapshot guards, which
  // end the transaction however their scope is left. After an error that made the
  // engine roll the transaction back itself (a full disk, an I/O error), statements
  // fail until the transaction is ended, RollbackTrans succeeds quietly and
  // CommitTrans raises; so the first error is the one reported.
  void BeginTrans(TransactionKind kind = TransactionKind::kWrite);
  void CommitTrans();
  void RollbackTrans();
  // True from BeginTrans to its commit or rollback, whatever its kind.
  bool InTransaction() const;

  // Runs a script of SQLite statements as it is (no Jet translation, no
  // parameters): for creating schemas. On PostgreSQL each statement is translated
  // (types, names) and the script runs as one transaction.
  void ExecuteScript(const std::string& sql);

  // Creates an empty database file (WAL mode) when there is none. For the tools
  // that build databases: tests, the demo, the benchmarks.
  static void CreateDatabaseFile(const std::string& path);

 private:
  detail::Session& Session() const;

  std::shared_ptr<detail::Session> session_;
  std::string data_source_;
};

}  // namespace halcyra::platform::database
