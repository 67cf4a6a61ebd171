#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halcyra::platform::database {

// Rewrites a statement of the Jet dialect into SQLite's: "SELECT TOP n" becomes a
// LIMIT on the same SELECT, "+" between text operands becomes "||", a bare Now
// becomes Now(), IsNull(x) becomes ((x) IS NULL) (ISNULL is an operator in
// SQLite), Left( and Right( call JetLeft and JetRight (join keywords in SQLite),
// "double-quoted" text becomes a 'single-quoted' literal, a #m/d/yyyy# date
// becomes the text 'yyyy-mm-dd HH:MM:SS' (as dates are kept), and the text columns that
// CREATE TABLE and ALTER TABLE define get COLLATE NOCASE (Jet compares text
// without regard to case).
// Names in square brackets, parameters and everything else pass through.
std::string TranslateJetSql(std::string_view sql);

enum class SqlTarget { kSqlite, kPostgres };

struct TranslatedSql {
  std::string text;
  int parameters = 0;            // "?" placeholders numbered $1..$n (PostgreSQL only)
  bool more_statements = false;  // something follows a ";" at the outer level
};

// The same for either engine. For PostgreSQL, in addition: "?" becomes $1, $2, ...;
// [Name] becomes the folded identifier "name"; the Jet functions (Format, IIf, Nz,
// Date, Now, Left, ...) call their namesakes in the jet schema, which the
// connection installs; column types map to PostgreSQL's (text to citext, yes/no to
// jet.yesno, DATETIME to timestamp(0), MONEY to numeric(19,4), INTEGER PRIMARY KEY to
// an identity column); INSERT OR IGNORE becomes INSERT ... ON CONFLICT DO NOTHING.
TranslatedSql TranslateJetSql(std::string_view sql, SqlTarget target);

// The statements of a script, split at each ";" outside quotes and parentheses.
std::vector<std::string> SplitStatements(std::string_view script);

}  // namespace halcyra::platform::database
