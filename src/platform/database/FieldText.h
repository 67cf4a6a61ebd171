#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;
struct sqlite3_value;

namespace halcyra::platform::database {

// What a column's declared type says about how its values read as text.
enum class ColumnKind { kPlain, kYesNo, kDateTime };

ColumnKind KindOfDeclaredType(const char* declared_type);

// A number in plain decimal form: whole numbers without a fraction, others with
// up to 15 significant digits and never an exponent ("12.5", "0.3", "-7").
std::string PlainNumberText(double number);

// The text of a value of the given SQLite type (integer, real or text/blob bytes:
// the one that the type uses); nullopt for NULL.
std::optional<std::string> RenderText(int type, std::int64_t integer, double real,
                                      std::string_view text, ColumnKind kind);

// The text of one value of a result row; nullopt for NULL. Yes/no columns read
// "True"/"False", date and time columns "yyyy-mm-dd HH:MM:SS".
std::optional<std::string> ColumnText(sqlite3_stmt* statement, int column, ColumnKind kind);
// The same for a function argument (no declared type).
std::optional<std::string> ValueText(sqlite3_value* value);

}  // namespace halcyra::platform::database
