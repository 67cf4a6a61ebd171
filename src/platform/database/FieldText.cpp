/*
 * Turns SQLite values into the text the rest of the program reads. ColumnText and ValueText fetch
 * only the accessor that matches a value's storage type and hand it to RenderText. RenderText uses
 * the kind chosen by KindOfDeclaredType to show numbers as True/False or as dates, and it passes
 * other reals through PlainNumberText. Text in a date column is reparsed, so every date reads in
 * one storage form.
 */
#include "platform/database/FieldText.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/database/JetDate.h"

namespace halcyra::platform::database {
namespace {

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> RenderText(int type, std::int64_t integer, double real,
                                      std::string_view text, ColumnKind kind) {
  switch (type) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
      // Any nonzero value, such as Jet's -1, reads "True".
      if (kind == ColumnKind::kYesNo) return integer != 0 ? "True" : "False";
      if (kind == ColumnKind::kDateTime)
        return StorageText(FromSerial(static_cast<double>(integer)));
      return std::to_string(integer);
    case SQLITE_FLOAT:
      if (kind == ColumnKind::kYesNo) return real != 0 ? "True" : "False";
      if (kind == ColumnKind::kDateTime) return StorageText(FromSerial(real));
      return PlainNumberText(real);
    default:
      // Text and blob bytes land here; text in a date column that does not parse as a date is
      // returned unchanged.
      if (kind == ColumnKind::kDateTime) {
        // Date-only text reads with midnight, like any other date value.
        if (auto date = ParseDateText(text)) return StorageText(*date);
      }
      return std::string(text);
  }
}

ColumnKind KindOfDeclaredType(const char* declared_type) {
  if (!declared_type) return ColumnKind::kPlain;
  std::string upper;
  for (const char* p = declared_type; *p; ++p)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  // Yes/no types must match the whole declared type, so one with a size or extra words stays
  // plain. DATE or TIME may appear anywhere, so DATETIME and TIMESTAMP both read as dates.
  if (upper == "BIT" || upper == "YESNO" || upper == "BOOLEAN" || upper == "BOOL" ||
      upper == "LOGICAL")
    return ColumnKind::kYesNo;
  if (Contains(upper, "DATE") || Contains(upper, "TIME")) return ColumnKind::kDateTime;
  return ColumnKind::kPlain;
}

std::string PlainNumberText(double number) {
  if (number == 0) return "0";
  // Most values (amounts, counts) need no rounding: a whole number below 10^15, or
  // one whose shortest form has at most fifteen significant digits, reads the same
  // after the rounding below, which is then skipped.
  if (std::fabs(number) < 1e15) {
    // The magnitude check above keeps this cast within long long.
    if (number == std::trunc(number)) return std::to_string(static_cast<long long>(number));
    char shortest[64];
    const auto written =
        std::to_chars(shortest, shortest + sizeof shortest, number, std::chars_format::fixed);
    int significant = 0;
    bool leading = true;
    // Counts the digits from the first nonzero one on, so "0.3" has one and "30.299999999999997"
    // has seventeen.
    for (const char* p = shortest; p != written.ptr; ++p) {
      if (*p < '0' || *p > '9' || (leading && *p == '0')) continue;
      leading = false;
      ++significant;
    }
    if (significant <= 15) return std::string(shortest, written.ptr);
  }
  // Fifteen significant digits first, as Jet converts a double to text, so that
  // sums of currency values such as 10.1 + 20.2 read "30.3".
  char rounded[64];
  // Infinities and NaN also come here, and to_chars spells the parsed-back value as "inf" or
  // "nan".
  std::snprintf(rounded, sizeof rounded, "%.15g", number);
  const double value = std::strtod(rounded, nullptr);
  // 400 bytes hold the longest fixed form of any double, about 330 characters for the smallest
  // subnormals.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::optional<std::string> ColumnText(sqlite3_stmt* statement, int column, ColumnKind kind) {
  const int type = sqlite3_column_type(statement, column);
  std::string_view text;
  // The text or blob pointer is fetched before sqlite3_column_bytes, so the count matches the form
  // just fetched. The view points into SQLite's memory and is copied into the returned string by
  // RenderText.
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    const auto* bytes = static_cast<const char*>(
        type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(statement, column))
                            : sqlite3_column_blob(statement, column));
    text = std::string_view(bytes ? bytes : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  }
  return RenderText(type, type == SQLITE_INTEGER ? sqlite3_column_int64(statement, column) : 0,
                    type == SQLITE_FLOAT ? sqlite3_column_double(statement, column) : 0, text,
                    kind);
}

std::optional<std::string> ValueText(sqlite3_value* value) {
  const int type = sqlite3_value_type(value);
  std::string_view text;
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    const auto* bytes = type == SQLITE_TEXT
                            ? reinterpret_cast<const char*>(sqlite3_value_text(value))
                            : static_cast<const char*>(sqlite3_value_blob(value));
    text =
        std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
  }
  // Function arguments have no declared type, so their numbers never read as True/False or as
  // dates.
  return RenderText(type, type == SQLITE_INTEGER ? sqlite3_value_int64(value) : 0,
                    type == SQLITE_FLOAT ? sqlite3_value_double(value) : 0, text,
                    ColumnKind::kPlain);
}

}  // namespace halcyra::platform::database
