// Opening a PostgreSQL connection: recognising its connection string, connecting
// with one clear line when that fails, and installing the dialect's functions.
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/Text.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/PgFunctions.h"
#include "platform/database/PgLink.h"

namespace halcyra::platform::database::detail {
namespace {

// A value PostgreSQL allows for one field: 1 GB less a byte.
constexpr std::size_t kPgLargestValue = (std::size_t{1} << 30) - 1;
// The advisory lock that orders installations of the dialect's functions.
constexpr const char* kInstallLock = "SELECT pg_advisory_xact_lock(7251301, 1)";

struct OptionsDeleter {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using OptionsPtr = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

OptionsPtr ParseOptions(const std::string& text) {
  char* error = nullptr;
  OptionsPtr options(PQconninfoParse(text.c_str(), &error));
  // libpq's message may quote the text, which may hold a password: never shown.
  PQfreemem(error);
  return options;
}

std::string Option(const PQconninfoOption* options, std::string_view key) {
  for (const auto* option = options; option && option->keyword; ++option)
    if (key == option->keyword && option->val) return option->val;
  return {};
}

bool IsUri(const std::string& text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// user@host:port/database, from what the string itself says (libpq's defaults
// apply for the rest).
std::string Display(const PQconninfoOption* options) {
  std::string user = Option(options, "user");
  std::string host = Option(options, "host");
  if (host.empty()) host = Option(options, "hostaddr");
  const std::string port = Option(options, "port");
  return "postgresql://" + (user.empty() ? "" : user + "@") + host +
         (port.empty() ? "" : ":" + port) + "/" + Option(options, "dbname");
}

std::string Display(PGconn* connection) {
  const char* user = PQuser(connection);
  const char* host = PQhost(connection);
  const char* port = PQport(connection);
  const char* database = PQdb(connection);
  return std::string("postgresql://") + (user ? user : "") + "@" + (host ? host : "") + ":" +
         (port ? port : "") + "/" + (database ? database : "");
}

// libpq's reason for a failed connection, on one line: what follows "failed: " on
// its first line, without the hints after it.
std::string Reason(PGconn* connection) {
  std::string message = connection ? PQerrorMessage(connection) : "out of memory";
  message = message.substr(0, message.find('\n'));
  const auto failed = message.rfind("failed: ");
  if (failed != std::string::npos) message = message.substr(failed + 8);
  return Trim(message, kWhitespace);
}

// The local time zone's name (TZ, else what /etc/localtime links to); empty when
// it cannot be told, and the server's zone stands.
std::string LocalZone() {
  if (const char* zone = std::getenv("TZ"); zone && *zone && *zone != '/')
    return zone[0] == ':' ? zone + 1 : zone;
  std::error_code error;
  const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
  const auto at = target.find("zoneinfo/");
  return error || at == std::string::npos ? "" : target.substr(at + 9);
}

// Jet's Now and Date are the workstation's local time, as on the SQLite side; the
// connection string's options or PGTZ may name another zone.
void UseLocalZone(PgLink& link, const std::string& options) {
  if (std::getenv("PGTZ") || AsciiLowerCase(options).find("timezone") != std::string::npos) return;
  const std::string zone = LocalZone();
  if (zone.empty()) return;
  const char* values[] = {zone.c_str()};
  // A zone the server does not know leaves the server's own.
  const PgResultPtr set(PQexecParams(link.connection, "SELECT set_config('TimeZone', $1, false)", 1,
                                     nullptr, values, nullptr, nullptr, 0));
}

void InstallDialect(PgLink& link) {
  const PgResultPtr present(PQexec(link.connection,
                                   "SELECT to_regtype('jet.yesno')::oid, "
                                   "to_regprocedure('jet.functions_level()') IS NOT NULL, "
                                   "to_regtype('citext') IS NOT NULL"));
  if (PQresultStatus(present.get()) != PGRES_TUPLES_OK)
    RaisePgError(present.get(), "Could not read the database's functions");
  bool complete = !PQgetisnull(present.get(), 0, 0) && *PQgetvalue(present.get(), 0, 1) == 't' &&
                  *PQgetvalue(present.get(), 0, 2) == 't';
  if (complete) {
    const PgResultPtr level(PQexec(link.connection, "SELECT jet.functions_level()"));
    complete = PQresultStatus(level.get()) == PGRES_TUPLES_OK &&
               std::atoi(PQgetvalue(level.get(), 0, 0)) >= kPgJetFunctionsLevel;
  }
  if (!complete)
    PgRunScript(link, std::string("BEGIN;") + kInstallLock + ";" + kPgJetFunctions + "COMMIT;",
                "Could not install the Jet functions in the database");
  const PgResultPtr type(PQexec(link.connection, "SELECT 'jet.yesno'::regtype::oid"));
  if (PQresultStatus(type.get()) != PGRES_TUPLES_OK)
    RaisePgError(type.get(), "Could not read the database's functions");
  link.yes_no_type = static_cast<unsigned>(std::stoul(PQgetvalue(type.get(), 0, 0)));
}

}  // namespace

bool IsPgConnectionString(const std::string& text) {
  if (IsUri(text)) return true;
  const OptionsPtr options = ParseOptions(text);
  if (!options) return false;
  for (const char* key : {"host", "hostaddr", "dbname", "service"})
    if (!Option(options.get(), key).empty()) return true;
  return false;
}

std::shared_ptr<PgLink> PgConnect(const std::string& text) {
  const OptionsPtr options = ParseOptions(text);
  if (!options)
    RaiseDatabaseError(
        "Invalid connection string: not a PostgreSQL URI or keyword string that libpq can read");
  if (!Option(options.get(), "password").empty())
    RaiseDatabaseError(
        "Invalid connection string: a PostgreSQL password belongs in the password file "
        "(~/.pgpass or PGPASSFILE) or in PGPASSWORD, never in the connection string");
  auto link = std::make_shared<PgLink>();
  link->connection = PQconnectdb(text.c_str());
  if (PQstatus(link->connection) != CONNECTION_OK)
    RaiseDatabaseError("Could not connect to the database " + Display(options.get()) + ": " +
                       Reason(link->connection));
  link->display = Display(link->connection);
  // The server's notices ("already exists, skipping", a shutdown warning) are not for
  // the person at the terminal; errors come back as results.
  PQsetNoticeProcessor(
      link->connection, [](void*, const char*) {}, nullptr);
  link->largest_value = kPgLargestValue;
  PQsetClientEncoding(link->connection, "UTF8");
  // A writer waits this long for another, as the SQLite side's busy timeout does,
  // unless the connection string's options set their own.
  if (Option(options.get(), "options").find("lock_timeout") == std::string::npos)
    PgRunScript(*link, "SET lock_timeout = 5000", "Could not set up the connection");
  PgRunScript(*link, "SET DateStyle = ISO, MDY; SET extra_float_digits = 0",
              "Could not set up the connection");
  UseLocalZone(*link, Option(options.get(), "options"));
  InstallDialect(*link);
  return link;
}

}  // namespace halcyra::platform::database::detail
