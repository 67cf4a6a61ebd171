// Running statements on PostgreSQL and reading their results as the SQLite side's.
#include "platform/database/PgLink.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>

#include "platform/Text.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/JetDialect.h"
#include "platform/database/RecordsetImpl.h"

namespace halcyra::platform::database::detail {
namespace {

// Type numbers of PostgreSQL's built-in types (pg_type.dat; fixed for all servers).
enum PgType : unsigned {
  kBool = 16,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kOid = 26,
  kFloat4 = 700,
  kFloat8 = 701,
  kDate = 1082,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kNumeric = 1700,
};

// The lock every write transaction takes (pg_advisory_xact_lock's two keys).
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7251301, 0)";

// Parameters as text; PostgreSQL infers each one's type from where it stands, so a
// text compared with a citext column compares without regard to case.
struct TextParameters {
  std::vector<std::string> texts;
  std::vector<const char*> pointers;

  explicit TextParameters(const std::vector<Value>& parameters) {
    texts.reserve(parameters.size());
    for (const auto& parameter : parameters) {
      const auto& value = parameter.Get();
      if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        texts.push_back(std::to_string(*integer));
      } else if (const auto* real = std::get_if<double>(&value)) {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, *real);
        texts.emplace_back(buffer, written.ptr);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        texts.push_back(*text);
      } else {
        texts.emplace_back();
      }
    }
    for (std::size_t i = 0; i < parameters.size(); ++i)
      pointers.push_back(parameters[i].IsNull() ? nullptr : texts[i].c_str());
  }
};

bool Succeeded(const PGresult* result) {
  const auto status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

void CheckTransaction(const PgLink& link) {
  if (PgTransactionFailed(link))
    RaiseDatabaseError(
        "The transaction was rolled back after an earlier error; end it before going on");
}

bool ChangesSchema(std::string_view sql) {
  const std::string start = AsciiLowerCase(TrimmedView(sql, kWhitespace).substr(0, 6));
  return start.starts_with("create") || start.starts_with("alter") || start.starts_with("drop");
}

// The yes/no columns of a table, by column number.
const std::vector<bool>& YesNoColumns(PgLink& link, unsigned table) {
  auto found = link.yes_no_columns.find(table);
  if (found != link.yes_no_columns.end()) return found->second;
  const std::string table_text = std::to_string(table);
  const std::string type_text = std::to_string(link.yes_no_type);
  const char* values[] = {table_text.c_str(), type_text.c_str()};
  const PgResultPtr rows(PQexecParams(link.connection,
                                      "SELECT attnum FROM pg_attribute WHERE attrelid = $1 "
                                      "AND atttypid = $2 AND attnum > 0 AND NOT attisdropped",
                                      2, nullptr, values, nullptr, nullptr, 0));
  if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
    RaisePgError(rows.get(), "Could not read a table's columns");
  std::vector<bool> columns;
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    const auto number = static_cast<std::size_t>(std::atoi(PQgetvalue(rows.get(), row, 0)));
    if (columns.size() <= number) columns.resize(number + 1);
    columns[number] = true;
  }
  return link.yes_no_columns.emplace(table, std::move(columns)).first->second;
}

ColumnKind KindOf(PgLink& link, const PGresult* result, int column) {
  const auto type = static_cast<unsigned>(PQftype(result, column));
  if (type == kDate || type == kTimestamp || type == kTimestampTz) return ColumnKind::kDateTime;
  const auto table = static_cast<unsigned>(PQftable(result, column));
  const int number = PQftablecol(result, column);
  if (type != kInt2 || table == 0 || number <= 0) return ColumnKind::kPlain;
  const auto& yes_no = YesNoColumns(link, table);
  const auto index = static_cast<std::size_t>(number);
  return index < yes_no.size() && yes_no[index] ? ColumnKind::kYesNo : ColumnKind::kPlain;
}

std::shared_ptr<const Columns> ColumnsOf(PgLink& link, const PGresult* result) {
  auto columns = std::make_shared<Columns>();
  for (int i = 0; i < PQnfields(result); ++i) {
    columns->names.emplace_back(PQfname(result, i));
    columns->kinds.push_back(KindOf(link, result, i));
    columns->index_by_name[AsciiLowerCase(columns->names.back())] = i;
  }
  return columns;
}

// One value as the SQLite side's cell of the same meaning.
Cell CellOf(const PGresult* result, int row, int column, std::string& bytes) {
  Cell cell;
  cell.type = SQLITE_NULL;
  if (PQgetisnull(result, row, column)) return cell;
  const char* text = PQgetvalue(result, row, column);
  switch (static_cast<unsigned>(PQftype(result, column))) {
    case kBool:
      cell.type = SQLITE_INTEGER;
      cell.integer = *text == 't' ? 1 : 0;
      return cell;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      cell.type = SQLITE_INTEGER;
      cell.integer = std::strtoll(text, nullptr, 10);
      return cell;
    case kFloat4:
    case kFloat8:
    case kNumeric:
      cell.type = SQLITE_FLOAT;
      cell.real = std::strtod(text, nullptr);
      return cell;
    default:
      cell.type = SQLITE_TEXT;
      cell.size = static_cast<std::uint32_t>(PQgetlength(result, row, column));
      cell.offset = static_cast<std::uint32_t>(bytes.size());
      bytes.append(text, cell.size);
      return cell;
  }
}

}  // namespace

void PgResultDeleter::operator()(PGresult* result) const {
  PQclear(result);
}

PgLink::~PgLink() {
  PQfinish(connection);
}

bool PgTransactionFailed(const PgLink& link) {
  return PQtransactionStatus(link.connection) == PQTRANS_INERROR;
}

bool PgInTransactionBlock(const PgLink& link) {
  const auto status = PQtransactionStatus(link.connection);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

PgResultPtr PgRun(PgLink& link, std::string_view jet_sql, const std::vector<Value>& parameters) {
  CheckTransaction(link);
  const TranslatedSql sql = TranslateJetSql(jet_sql, SqlTarget::kPostgres);
  if (sql.more_statements)
    RaiseDatabaseError("Invalid SQL statement: characters found after the end of the statement");
  if (IsBlank(sql.text, std::string_view(" \t\r\n;")))
    RaiseDatabaseError("Invalid SQL statement: the statement is empty");
  if (sql.parameters != static_cast<int>(parameters.size()))
    RaiseDatabaseError("The statement has " + std::to_string(sql.parameters) + " parameters but " +
                       std::to_string(parameters.size()) + " values were given");
  const TextParameters values(parameters);
  PgResultPtr result(PQexecParams(link.connection, sql.text.c_str(), sql.parameters, nullptr,
                                  values.pointers.data(), nullptr, nullptr, 0));
  if (!Succeeded(result.get())) RaisePgError(result.get(), "The statement failed");
  if (ChangesSchema(jet_sql)) link.yes_no_columns.clear();
  return result;
}

long long PgChanged(PGresult* result) {
  const char* count = PQcmdTuples(result);
  return count && *count ? std::strtoll(count, nullptr, 10) : 0;
}

Recordset PgRecordset(PgLink& link, PGresult* result, CursorType cursor, bool forward_only) {
  auto impl = std::make_unique<Recordset::Impl>();
  impl->cursor = cursor;
  impl->forward_only = forward_only;
  impl->columns = ColumnsOf(link, result);
  const int columns = PQnfields(result);
  impl->row_count = static_cast<std::size_t>(PQntuples(result));
  impl->cells.reserve(impl->row_count * static_cast<std::size_t>(columns));
  for (int row = 0; row < static_cast<int>(impl->row_count); ++row)
    for (int column = 0; column < columns; ++column)
      impl->cells.push_back(CellOf(result, row, column, impl->bytes));
  impl->visible.resize(impl->row_count);
  for (std::size_t i = 0; i < impl->row_count; ++i) impl->visible[i] = i;
  impl->at_end = impl->visible.empty();
  return Recordset(std::move(impl));
}

void PgRunScript(PgLink& link, const std::string& sql, const std::string& context) {
  const PgResultPtr result(PQexec(link.connection, sql.c_str()));
  if (!Succeeded(result.get())) RaisePgError(result.get(), context);
}

void PgExecuteScript(PgLink& link, const std::string& script) {
  CheckTransaction(link);
  std::string translated;
  for (const std::string& statement : SplitStatements(script))
    translated += TranslateJetSql(statement, SqlTarget::kPostgres).text + ";\n";
  PgRunScript(link, translated, "The script failed");
  link.yes_no_columns.clear();
}

void PgBegin(PgLink& link, TransactionKind kind) {
  if (kind == TransactionKind::kReadSnapshot) {
    PgRunScript(link, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY",
                "Could not begin a transaction");
    return;
  }
  PgRunScript(link, "BEGIN", "Could not begin a transaction");
  const PgResultPtr locked(PQexec(link.connection, kWriteLock));
  if (Succeeded(locked.get())) return;
  PgRunScript(link, "ROLLBACK", "Could not begin a transaction");
  RaisePgError(locked.get(), "Could not begin a transaction");
}

void PgCommit(PgLink& link) {
  CheckTransaction(link);
  PgRunScript(link, "COMMIT", "Could not commit the transaction");
}

void PgRollback(PgLink& link) {
  if (PQtransactionStatus(link.connection) == PQTRANS_IDLE) return;
  PgRunScript(link, "ROLLBACK", "Could not roll back the transaction");
}

long long PgInsertWritten(PgLink& link, std::string_view sql, std::vector<Value> parameters,
                          std::size_t large, AnnouncedSize& announced,
                          const std::function<void(const Connection::PieceWriter&)>& write) {
  // libpq sends a parameter whole, so the value is gathered here first.
  std::string value;
  write([&](std::string_view piece) {
    announced.Take(piece.size());
    value.append(piece);
  });
  announced.CheckComplete();
  parameters.at(large) = Value(std::move(value));
  PgRun(link, sql, parameters);
  // The identity the insert just drew, as SQLite's last row id.
  const PgResultPtr id(PQexec(link.connection, "SELECT lastval()"));
  if (PQresultStatus(id.get()) != PGRES_TUPLES_OK)
    RaisePgError(id.get(), "Could not read the new row's key");
  return std::strtoll(PQgetvalue(id.get(), 0, 0), nullptr, 10);
}

std::string PgReadValueStart(PgLink& link, std::string_view table, std::string_view column,
                             long long row_id, std::size_t bytes) {
  // The table's one-column primary key stands for SQLite's row id.
  const std::string table_name = AsciiLowerCase(table);
  const char* table_value[] = {table_name.c_str()};
  const PgResultPtr key(
      PQexecParams(link.connection,
                   "SELECT quote_ident(a.attname) FROM pg_index i JOIN pg_attribute a "
                   "ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
                   "WHERE i.indrelid = to_regclass($1) AND i.indisprimary AND i.indnatts = 1",
                   1, nullptr, table_value, nullptr, nullptr, 0));
  if (PQresultStatus(key.get()) != PGRES_TUPLES_OK || PQntuples(key.get()) != 1)
    RaiseDatabaseError("Could not open " + std::string(table) + "." + std::string(column) +
                       ": the table has no one-column primary key");
  const std::string sql = "SELECT left(CAST([" + std::string(column) + "] AS text), ?) FROM [" +
                          std::string(table) + "] WHERE " + PQgetvalue(key.get(), 0, 0) + " = ?";
  const PgResultPtr rows = PgRun(link, sql, {static_cast<long long>(bytes), row_id});
  if (PQntuples(rows.get()) == 0 || PQgetisnull(rows.get(), 0, 0)) return {};
  std::string start(PQgetvalue(rows.get(), 0, 0),
                    static_cast<std::size_t>(PQgetlength(rows.get(), 0, 0)));
  return start.substr(0, bytes);
}

}  // namespace halcyra::platform::database::detail
