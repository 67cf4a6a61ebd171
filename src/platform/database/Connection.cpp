#include "platform/database/Connection.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "platform/database/AnnouncedSize.h"
#include "platform/database/ConnectionString.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/JetDialect.h"
#include "platform/database/JetFunctions.h"
#include "platform/database/PgLink.h"
#include "platform/database/RecordsetImpl.h"
#include "platform/database/Session.h"

namespace halcyra::platform::database {

namespace detail {

StatementPtr PrepareOne(Session& session, const std::string& jet_sql) {
  const std::string sql = TranslateJetSql(jet_sql);
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int code =
      sqlite3_prepare_v2(session.handle, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
  StatementPtr statement(raw);
  if (code != SQLITE_OK) RaiseEngineError(session.handle, code, "Invalid SQL statement");
  if (!statement) RaiseDatabaseError("Invalid SQL statement: the statement is empty");
  for (; tail && *tail; ++tail)
    if (*tail != ' ' && *tail != ';' && *tail != '\n' && *tail != '\r' && *tail != '\t')
      RaiseDatabaseError("Invalid SQL statement: characters found after the end of the statement");
  return statement;
}

void CheckTransaction(Session& session) {
  const bool ended = session.pg
                         ? PgTransactionFailed(*session.pg) || !PgInTransactionBlock(*session.pg)
                         : sqlite3_get_autocommit(session.handle) != 0;
  if (session.in_transaction && ended)
    RaiseDatabaseError(
        "The transaction was rolled back after an earlier error; end it before going on");
}

void BindAll(Session& session, sqlite3_stmt* statement, const std::vector<Value>& parameters) {
  // Every statement binds (with no values at least) just before it runs.
  CheckTransaction(session);
  const int expected = sqlite3_bind_parameter_count(statement);
  if (expected != static_cast<int>(parameters.size()))
    RaiseDatabaseError("The statement has " + std::to_string(expected) + " parameters but " +
                       std::to_string(parameters.size()) + " values were given");
  for (int i = 0; i < expected; ++i) {
    const auto& value = parameters[static_cast<std::size_t>(i)].Get();
    int code = SQLITE_OK;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
      code = sqlite3_bind_int64(statement, i + 1, *integer);
    else if (const auto* real = std::get_if<double>(&value))
      code = sqlite3_bind_double(statement, i + 1, *real);
    else if (const auto* text = std::get_if<std::string>(&value))
      code = sqlite3_bind_text(statement, i + 1, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
    else
      code = sqlite3_bind_null(statement, i + 1);
    if (code != SQLITE_OK) RaiseEngineError(session.handle, code, "Could not bind a parameter");
  }
}

bool Step(Session& session, sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // Resetting keeps the error message and lets the statement run again.
  sqlite3_reset(statement);
  RaiseEngineError(session.handle, code, "The statement failed");
}

}  // namespace detail

namespace {

std::shared_ptr<detail::Session> OpenFile(const std::string& path, int flags, int busy_timeout_ms) {
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  auto session = std::make_shared<detail::Session>(raw);
  if (code != SQLITE_OK) RaiseEngineError(raw, code, "Could not open the database '" + path + "'");
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, busy_timeout_ms);
  RegisterJetFunctions(raw);
  // WAL lets the claims application read while a component writes. The pragma also
  // reads the file's header, so a file that is no database fails here.
  sqlite3_stmt* pragma = nullptr;
  int result = sqlite3_prepare_v2(raw, "PRAGMA journal_mode=WAL", -1, &pragma, nullptr);
  if (result == SQLITE_OK) result = sqlite3_step(pragma);
  sqlite3_finalize(pragma);
  if (result != SQLITE_ROW && result != SQLITE_DONE && (result & 0xFF) != SQLITE_BUSY &&
      (result & 0xFF) != SQLITE_LOCKED)
    RaiseEngineError(raw, result, "Could not open the database '" + path + "'");
  return session;
}

// A file URI for the path: the characters a URI gives a meaning are escaped.
std::string FileUri(const std::string& path, const char* parameters) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?" + parameters;
}

// Reads the schema, so a file that is no database, or one that cannot be read this
// way, fails here; returns the engine's code.
int ProbeSchema(sqlite3* handle) {
  sqlite3_stmt* probe = nullptr;
  int result =
      sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM sqlite_master", -1, &probe, nullptr);
  if (result == SQLITE_OK) result = sqlite3_step(probe);
  sqlite3_finalize(probe);
  return result == SQLITE_ROW ? SQLITE_OK : result;
}

// For reading only. A WAL database whose shared-memory file is missing and cannot be
// made (a read-only mount) is opened as immutable: nothing can change it meanwhile.
std::shared_ptr<detail::Session> OpenFileForReading(const std::string& path, int busy_timeout_ms) {
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
  int code = SQLITE_OK;
  for (const char* parameters : {"mode=ro", "mode=ro&immutable=1"}) {
    sqlite3* raw = nullptr;
    code = sqlite3_open_v2(FileUri(path, parameters).c_str(), &raw, flags, nullptr);
    auto session = std::make_shared<detail::Session>(raw);
    if (code == SQLITE_OK) {
      sqlite3_extended_result_codes(raw, 1);
      sqlite3_busy_timeout(raw, busy_timeout_ms);
      RegisterJetFunctions(raw);
      code = ProbeSchema(raw);
      if (code == SQLITE_OK) return session;
    }
    if ((code & 0xFF) != SQLITE_CANTOPEN && (code & 0xFF) != SQLITE_READONLY)
      RaiseEngineError(raw, code, "Could not open the database '" + path + "'");
  }
  RaiseDatabaseError("Could not open the database '" + path + "' for reading");
}

}  // namespace

Connection::Connection() = default;
Connection::Connection(const std::string& connection_string) {
  Open(connection_string);
}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() {
  try {
    Close();
  } catch (...) {
  }
}

void Connection::Open(const std::string& connection_string) {
  if (session_) RaiseDatabaseError("Operation is not allowed when the connection is open");
  if (detail::IsPgConnectionString(connection_string)) {
    auto link = detail::PgConnect(connection_string);
    data_source_ = link->display;
    session_ = std::make_shared<detail::Session>(std::move(link));
    return;
  }
  const ConnectionString parsed = ConnectionString::Parse(connection_string);
  std::error_code error;
  if (!std::filesystem::exists(parsed.data_source, error))
    RaiseDatabaseError("Could not find file '" + parsed.data_source + "'");
  if (std::filesystem::is_directory(parsed.data_source, error))
    RaiseDatabaseError("The database '" + parsed.data_source + "' is a folder, not a file");
  session_ = parsed.read_only
                 ? OpenFileForReading(parsed.data_source, parsed.busy_timeout_ms)
                 : OpenFile(parsed.data_source, SQLITE_OPEN_READWRITE, parsed.busy_timeout_ms);
  data_source_ = parsed.data_source;
}

void Connection::Close() {
  if (!session_) return;
  if (session_->pg) {
    if (session_->in_transaction) detail::PgRollback(*session_->pg);
    session_->in_transaction = false;
  } else if (session_->in_transaction) {
    if (!sqlite3_get_autocommit(session_->handle))
      sqlite3_exec(session_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    session_->in_transaction = false;
  }
  session_.reset();
  data_source_.clear();
}

bool Connection::IsOpen() const {
  return session_ != nullptr;
}
const std::string& Connection::DataSource() const {
  return data_source_;
}

detail::Session& Connection::Session() const {
  if (!session_) RaiseDatabaseError("Operation is not allowed when the connection is closed");
  return *session_;
}

long long Connection::Execute(std::string_view sql, const std::vector<Value>& parameters) {
  auto& session = Session();
  if (session.pg) {
    detail::CheckTransaction(session);
    return detail::PgChanged(detail::PgRun(*session.pg, sql, parameters).get());
  }
  auto statement = detail::PrepareOne(session, std::string(sql));
  detail::BindAll(session, statement.get(), parameters);
  while (detail::Step(session, statement.get())) {
  }
  return sqlite3_changes64(session.handle);
}

Recordset Connection::OpenRecordset(std::string_view sql, const std::vector<Value>& parameters,
                                    CursorType cursor) {
  auto& session = Session();
  if (session.pg) detail::CheckTransaction(session);
  if (session.pg)
    return detail::PgRecordset(*session.pg, detail::PgRun(*session.pg, sql, parameters).get(),
                               cursor, cursor == CursorType::kForwardOnly);
  auto statement = detail::PrepareOne(session, std::string(sql));
  detail::BindAll(session, statement.get(), parameters);
  if (cursor == CursorType::kForwardOnly)
    return Recordset(Recordset::Impl::Live(session_, std::move(statement)));
  return Recordset(Recordset::Impl::Buffered(session, statement.get(), cursor));
}

Statement Connection::Prepare(std::string_view sql) {
  auto& session = Session();
  if (session.pg) return detail::MakePgStatement(session_, std::string(sql));
  return detail::MakeStatement(session_, detail::PrepareOne(session, std::string(sql)));
}

namespace {

struct BlobCloser {
  void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};
using BlobPtr = std::unique_ptr<sqlite3_blob, BlobCloser>;

// A row's value opened for incremental I/O; null when the row has no text or blob
// there (when `must_exist`, that raises).
// `size` bytes of zeros that take no memory: read-only anonymous pages, all mapped to
// the system's one page of zeros until the mapping goes.
class ZeroPages {
 public:
  explicit ZeroPages(std::size_t size) : size_(size) {
    if (size_ == 0) return;
    void* pages =
        ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
      RaiseDatabaseError("Could not reserve " + std::to_string(size_) + " bytes for a value");
    pages_ = pages;
  }
  ~ZeroPages() {
    if (pages_) ::munmap(pages_, size_);
  }
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;

  const char* Data() const { return pages_ ? static_cast<const char*>(pages_) : ""; }

 private:
  std::size_t size_;
  void* pages_ = nullptr;
};

BlobPtr OpenValue(detail::Session& session, std::string_view table, std::string_view column,
                  long long row_id, bool for_writing, bool must_exist) {
  sqlite3_blob* blob = nullptr;
  const int code =
      sqlite3_blob_open(session.handle, "main", std::string(table).c_str(),
                        std::string(column).c_str(), row_id, for_writing ? 1 : 0, &blob);
  BlobPtr opened(blob);
  if (code != SQLITE_OK && must_exist)
    RaiseEngineError(session.handle, code,
                     "Could not open " + std::string(table) + "." + std::string(column));
  return code == SQLITE_OK ? std::move(opened) : BlobPtr();
}

}  // namespace

long long Connection::InsertWritten(std::string_view sql, const std::vector<Value>& parameters,
                                    std::size_t large, std::string_view table,
                                    std::string_view column, std::size_t size,
                                    const std::function<void(const PieceWriter&)>& write) {
  auto& session = Session();
  if (size > LargestValue())
    RaiseDatabaseError("A value of " + std::to_string(size) +
                       " bytes is larger than one value may be (" + std::to_string(LargestValue()) +
                       " bytes)");
  detail::AnnouncedSize announced(size, std::string(table) + "." + std::string(column));
  if (session.pg)
    return detail::PgInsertWritten(*session.pg, sql, parameters, large, announced, write);
  auto statement = detail::PrepareOne(session, std::string(sql));
  detail::BindAll(session, statement.get(), parameters);
  // The row first holds text of zeros, so the value keeps the text storage class that
  // readers go by; the pieces then overwrite it in place. The zeros are pages the
  // system maps without memory; only the engine's one copy of the new row is real.
  const ZeroPages zeros(size);
  const int bound =
      sqlite3_bind_text64(statement.get(), static_cast<int>(large) + 1, zeros.Data(),
                          static_cast<sqlite3_uint64>(size), SQLITE_STATIC, SQLITE_UTF8);
  if (bound != SQLITE_OK) RaiseEngineError(session.handle, bound, "Could not bind a parameter");
  while (detail::Step(session, statement.get())) {
  }
  statement.reset();
  const long long row_id = sqlite3_last_insert_rowid(session.handle);

  BlobPtr blob = OpenValue(session, table, column, row_id, true, true);
  const PieceWriter piece_writer = [&](std::string_view piece) {
    const std::size_t at = announced.Take(piece.size());
    // Pieces are small; a value never exceeds the engine's int-sized length limit.
    const int code = sqlite3_blob_write(blob.get(), piece.data(), static_cast<int>(piece.size()),
                                        static_cast<int>(at));
    if (code != SQLITE_OK)
      RaiseEngineError(session.handle, code, "Could not write " + announced.What());
  };
  write(piece_writer);
  announced.CheckComplete();
  const int closed = sqlite3_blob_close(blob.release());
  if (closed != SQLITE_OK)
    RaiseEngineError(session.handle, closed, "Could not write " + announced.What());
  return row_id;
}

std::string Connection::ReadValueStart(std::string_view table, std::string_view column,
                                       long long row_id, std::size_t bytes) {
  auto& session = Session();
  if (session.pg) return detail::PgReadValueStart(*session.pg, table, column, row_id, bytes);
  const BlobPtr blob = OpenValue(session, table, column, row_id, false, false);
  if (!blob) return {};
  const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob.get()));
  std::string start(std::min(bytes, size), '\0');
  const int code = sqlite3_blob_read(blob.get(), start.data(), static_cast<int>(start.size()), 0);
  if (code != SQLITE_OK)
    RaiseEngineError(session.handle, code,
                     "Could not read " + std::string(table) + "." + std::string(column));
  return start;
}

std::size_t Connection::LargestValue() const {
  if (Session().pg) return Session().pg->largest_value;
  return static_cast<std::size_t>(sqlite3_limit(Session().handle, SQLITE_LIMIT_LENGTH, -1));
}

void Connection::LimitLargestValue(std::size_t bytes) {
  const std::size_t limit = std::min(bytes, static_cast<std::size_t>(INT_MAX));
  if (Session().pg) {
    Session().pg->largest_value = std::min(limit, Session().pg->largest_value);
    return;
  }
  sqlite3_limit(Session().handle, SQLITE_LIMIT_LENGTH, static_cast<int>(limit));
}

void Connection::BeginTrans(TransactionKind kind) {
  auto& session = Session();
  if (session.in_transaction)
    RaiseDatabaseError("A transaction is already in progress on this connection");
  if (session.pg) {
    detail::PgBegin(*session.pg, kind);
    session.in_transaction = true;
    return;
  }
  const char* sql = kind == TransactionKind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN";
  const int code = sqlite3_exec(session.handle, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) RaiseEngineError(session.handle, code, "Could not begin a transaction");
  session.in_transaction = true;
}

void Connection::CommitTrans() {
  auto& session = Session();
  if (!session.in_transaction) RaiseDatabaseError("No transaction is active (CommitTrans)");
  detail::CheckTransaction(session);
  if (session.pg) {
    // A failed commit ends the transaction on the server.
    session.in_transaction = false;
    detail::PgCommit(*session.pg);
    return;
  }
  const int code = sqlite3_exec(session.handle, "COMMIT", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    // A failed commit may have been rolled back by the engine already; if not, the
    // transaction stays open for RollbackTrans.
    if (sqlite3_get_autocommit(session.handle)) session.in_transaction = false;
    RaiseEngineError(session.handle, code, "Could not commit the transaction");
  }
  session.in_transaction = false;
}

void Connection::RollbackTrans() {
  auto& session = Session();
  if (!session.in_transaction) RaiseDatabaseError("No transaction is active (RollbackTrans)");
  session.in_transaction = false;
  if (session.pg) return detail::PgRollback(*session.pg);
  // Already rolled back by the engine after an error: nothing is left to undo.
  if (sqlite3_get_autocommit(session.handle)) return;
  const int code = sqlite3_exec(session.handle, "ROLLBACK", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK)
    RaiseEngineError(session.handle, code, "Could not roll back the transaction");
}

bool Connection::InTransaction() const {
  return session_ && session_->in_transaction;
}

void Connection::ExecuteScript(const std::string& sql) {
  auto& session = Session();
  detail::CheckTransaction(session);
  if (session.pg) return detail::PgExecuteScript(*session.pg, sql);
  const int code = sqlite3_exec(session.handle, sql.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) RaiseEngineError(session.handle, code, "The script failed");
}

void Connection::CreateDatabaseFile(const std::string& path) {
  OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 5000);
}

}  // namespace halcyra::platform::database
