// PostgreSQL's errors in the words the SQLite side uses for the same failure, so
// that callers and people read one set of texts whichever engine holds the data.
#include <libpq-fe.h>

#include <string>
#include <string_view>

#include "platform/database/DatabaseError.h"

namespace halcyra::platform::database {
namespace {

std::string Field(const PGresult* result, int field) {
  const char* value = result ? PQresultErrorField(result, field) : nullptr;
  return value ? value : "";
}

// The first "quoted" name in a message: relation "people" does not exist.
std::string QuotedName(const std::string& message) {
  const auto open = message.find('"');
  const auto close = open == std::string::npos ? open : message.find('"', open + 1);
  return close == std::string::npos ? std::string() : message.substr(open + 1, close - open - 1);
}

std::string Described(std::string_view state, const std::string& message, const PGresult* result) {
  if (state == "23505")
    return "UNIQUE constraint failed: " + Field(result, PG_DIAG_TABLE_NAME) + " (" + message + ")";
  if (state == "40001" || state == "40P01" || state == "55P03" || state == "55006")
    return "The database is locked by another user or process (" + message + ")";
  if (state == "42P01") return "no such table: " + QuotedName(message) + " (" + message + ")";
  if (state == "42703") return "no such column: " + QuotedName(message) + " (" + message + ")";
  if (state == "53100") return "The disk is full (" + message + ")";
  if (state == "25006") return "The database is read-only (" + message + ")";
  if (state == "42501") return "The database cannot be written or opened (" + message + ")";
  if (state == "22007" || state == "22008" || state == "22P02")
    return "Data type mismatch in criteria expression (" + message + ")";
  // Errors libpq makes itself carry no state: the server is gone or unreachable.
  if (state.empty() || state.starts_with("08") || state.starts_with("57P"))
    return "The connection to the database server was lost (" + message + ")";
  return message;
}

}  // namespace

void RaisePgError(const PGresult* result, const std::string& context) {
  std::string message = Field(result, PG_DIAG_MESSAGE_PRIMARY);
  if (message.empty() && result) message = PQresultErrorMessage(result);
  if (message.empty()) message = "the server did not answer";
  // One line: libpq's own messages add hints on the lines after.
  message = message.substr(0, message.find('\n'));
  const std::string text = Described(Field(result, PG_DIAG_SQLSTATE), message, result);
  RaiseDatabaseError(context.empty() ? text : context + ": " + text);
}

}  // namespace halcyra::platform::database
