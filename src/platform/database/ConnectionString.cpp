/*
 * Parses ";"-separated key=value pairs into a ConnectionString, keeping only the data source and
 * the busy timeout and passing over every other key. Each key is normalized once. A value is taken
 * either between matching quotes or trimmed up to the next ";". A malformed part, or a missing or
 * empty data source, ends the parse by raising a database error.
 */
#include "platform/database/ConnectionString.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/Text.h"
#include "platform/database/DatabaseError.h"

namespace halcyra::platform::database {
namespace {

// Drops spaces and tabs anywhere in the key, not only at its ends, and lowercases the rest, so
// "Data Source" and "DATA SOURCE" both become "datasource".
std::string NormalKey(std::string_view key) {
  std::string out;
  for (char c : key)
    if (c != ' ' && c != '\t')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

ConnectionString ConnectionString::Parse(const std::string& text) {
  ConnectionString result;
  bool has_source = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto eq = text.find('=', pos);
    const auto semi = text.find(';', pos);
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      // A pair without "=" is only acceptable when it is empty (";;" or a trailing ";").
      const auto end = semi == std::string::npos ? text.size() : semi;
      if (!IsBlank(std::string_view(text).substr(pos, end - pos), kWhitespace))
        RaiseDatabaseError("Invalid connection string: a part has no \"=\"");
      pos = end + 1;
      continue;
    }
    const std::string key =
        NormalKey(Trim(std::string_view(text).substr(pos, eq - pos), kWhitespace));
    std::size_t value_start = eq + 1;
    while (value_start < text.size() && text[value_start] == ' ') ++value_start;
    std::string value;
    std::size_t next;
    // Only plain spaces are skipped before the quote test. A quoted value has no escape for its
    // quote character, and the pair ends at the first ";" after the closing quote.
    if (value_start < text.size() && (text[value_start] == '"' || text[value_start] == '\'')) {
      const char quote = text[value_start];
      const auto close = text.find(quote, value_start + 1);
      if (close == std::string::npos)
        RaiseDatabaseError("Invalid connection string: a quoted value is not closed");
      value = text.substr(value_start + 1, close - value_start - 1);
      next = text.find(';', close);
    } else {
      next = text.find(';', value_start);
      value = Trim(std::string_view(text).substr(
                       value_start, (next == std::string::npos ? text.size() : next) - value_start),
                   kWhitespace);
    }
    if (key.empty()) RaiseDatabaseError("Invalid connection string: a value has no key");
    // A key given twice keeps its last value; "dbq" is a second name for the data source.
    if (key == "datasource" || key == "dbq") {
      result.data_source = value;
      has_source = true;
    } else if (key == "busytimeout") {
      int ms = 0;
      // The whole value must be digits: "+5", "5ms" or an empty value fail here, and "-5" parses
      // but is refused by the sign check.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
      if (ec != std::errc() || end != value.data() + value.size() || ms < 0)
        RaiseDatabaseError("Invalid connection string: Busy Timeout is not a number");
      result.busy_timeout_ms = ms;
    }
    pos = next == std::string::npos ? text.size() : next + 1;
  }
  if (!has_source || result.data_source.empty())
    RaiseDatabaseError("Invalid connection string: no Data Source names the database file");
  return result;
}

}  // namespace halcyra::platform::database
