// The Jet dialect translation every statement goes through before SQLite sees it.
// Statements are built from values the server sent and the user typed, so a
// statement whose quoting is closed must come out closed: a literal that swallows
// the rest of the statement, or a quote that ends one early, changes what runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "platform/database/JetDialect.h"

namespace {

// The text outside the quoted parts and "--" comments, or nullopt when a quoted part
// is not closed: `quotes` are the characters that open a quoted part closed by the
// same one (doubled, it stands for itself); "[" opens a name that "]" closes.
std::optional<std::string> Unquoted(std::string_view sql, std::string_view quotes) {
  std::string outside;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    const char close = c == '[' ? ']' : c;
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // A comment to the end of the line: its quotes open nothing.
      i = std::min(sql.find('\n', i), sql.size());
      outside += ' ';
      continue;
    }
    if (c != '[' && quotes.find(c) == std::string_view::npos) {
      outside += c;
      continue;
    }
    for (++i;; ++i) {
      if (i >= sql.size()) return std::nullopt;
      if (sql[i] != close) continue;
      if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
        ++i;
        continue;
      }
      break;
    }
  }
  return outside;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using halcyra::platform::database::SqlTarget;
  using halcyra::platform::database::TranslateJetSql;
  const std::string jet = halcyra::fuzz::Text(data, size);
  const auto jet_outside = Unquoted(jet, "'\"");
  if (!jet_outside) return 0;
  // Jet quotes text with ' or "; SQLite also quotes names with " and `. A backtick
  // outside Jet's quotes is no quote to Jet, but is one to SQLite: such a statement
  // is the program's own text, never a value, and is left out.
  if (jet_outside->find('`') == std::string::npos && !Unquoted(TranslateJetSql(jet), "'\"`"))
    std::abort();
  // PostgreSQL quotes with ' and "; "$" starts a dollar quote there, so statements
  // with one outside Jet's quotes are the program's own text too.
  if (jet_outside->find('$') == std::string::npos &&
      !Unquoted(TranslateJetSql(jet, SqlTarget::kPostgres).text, "'\""))
    std::abort();
  return 0;
}
