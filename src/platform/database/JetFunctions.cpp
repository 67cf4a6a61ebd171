#include "platform/database/JetFunctions.h"

#include <sqlite3.h>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Cp1252.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/database/FieldText.h"
#include "platform/database/JetDate.h"

namespace halcyra::platform::database {
namespace {

void ResultText(sqlite3_context* context, const std::string& text) {
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool IsNullArg(sqlite3_value* value) {
  return sqlite3_value_type(value) == SQLITE_NULL;
}

std::string TextArg(sqlite3_value* value) {
  return ValueText(value).value_or("");
}

// A date argument: stored text or a Jet serial number. Sets a type-mismatch error
// on the context when the value is not a date.
std::optional<DateTime> DateArg(sqlite3_context* context, sqlite3_value* value) {
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
    return FromSerial(sqlite3_value_double(value));
  if (auto date = ParseDateText(TextArg(value))) return date;
  sqlite3_result_error(context, "Data type mismatch in criteria expression (not a date)", -1);
  return std::nullopt;
}

std::optional<double> NumberOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  const double number = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return number;
}

// Number patterns of 0, #, "." and ",": "0" pads, "#" does not, "," groups thousands.
std::string FormatNumberPattern(double number, std::string_view pattern) {
  const auto dot = pattern.find('.');
  const std::string_view integer_part = pattern.substr(0, dot);
  const std::string_view fraction_part =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  int decimals = 0, min_decimals = 0, min_digits = 0;
  for (char c : fraction_part) {
    if (c == '0' || c == '#') ++decimals;
    if (c == '0') min_decimals = decimals;
  }
  for (char c : integer_part)
    if (c == '0') ++min_digits;
  const bool group = integer_part.find(',') != std::string_view::npos;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(number));
  std::string digits = buffer;
  std::string fraction;
  if (const auto point = digits.find('.'); point != std::string::npos) {
    fraction = digits.substr(point + 1);
    digits.resize(point);
  }
  while (static_cast<int>(fraction.size()) > min_decimals && fraction.back() == '0')
    fraction.pop_back();
  if (digits == "0" && min_digits == 0) digits.clear();
  while (static_cast<int>(digits.size()) < min_digits) digits.insert(0, "0");
  if (group)
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
      digits.insert(static_cast<std::size_t>(i), ",");
  std::string out = digits;
  if (!fraction.empty()) out += "." + fraction;
  const bool negative = number < 0 && out.find_first_of("123456789") != std::string::npos;
  return negative ? "-" + out : out;
}

bool IsNumberPattern(std::string_view pattern) {
  if (pattern.find_first_of("0#") == std::string_view::npos) return false;
  return pattern.find_first_not_of("0#.,") == std::string_view::npos;
}

void Format(sqlite3_context* context, int argc, sqlite3_value** argv) {
  sqlite3_value* value = argv[0];
  // Jet's Format gives a zero-length string for Null, so CStr(Format(...)) of a
  // missing date reads empty instead of failing.
  if (IsNullArg(value)) return ResultText(context, "");
  const std::string pattern = argc > 1 ? TextArg(argv[1]) : "";
  const int type = sqlite3_value_type(value);
  const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
  if (!pattern.empty() && IsDatePattern(pattern) && !IsNumberPattern(pattern)) {
    if (numeric)
      return ResultText(context, FormatDate(FromSerial(sqlite3_value_double(value)), pattern));
    if (auto date = ParseDateText(TextArg(value)))
      return ResultText(context, FormatDate(*date, pattern));
    return ResultText(context, TextArg(value));
  }
  if (!pattern.empty() && IsNumberPattern(pattern)) {
    const auto number =
        numeric ? std::optional<double>(sqlite3_value_double(value)) : NumberOf(TextArg(value));
    if (number) return ResultText(context, FormatNumberPattern(*number, pattern));
  }
  ResultText(context, TextArg(value));
}

void IIf(sqlite3_context* context, int, sqlite3_value** argv) {
  // A NULL condition counts as false.
  const bool condition = !IsNullArg(argv[0]) && sqlite3_value_double(argv[0]) != 0;
  sqlite3_result_value(context, condition ? argv[1] : argv[2]);
}

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0, pos = 0;
  while (pos < text.size()) {
    NextCodePoint(text, pos);
    ++count;
  }
  return count;
}

// Byte offset of the code point with the given index (or the end).
std::size_t OffsetOf(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < text.size(); ++i) NextCodePoint(text, pos);
  return pos;
}

void Len(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(CodePointCount(TextArg(argv[0]))));
}

template <bool kLeft, bool kRight>
void TrimSpaces(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  std::string text = TextArg(argv[0]);
  if (kRight) text.erase(text.find_last_not_of(' ') + 1);
  if (kLeft) text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  ResultText(context, text);
}

void CStr(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  ResultText(context, TextArg(argv[0]));
}

void Chr(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  const double code = sqlite3_value_double(argv[0]);
  if (code < 0 || code > 255)
    return sqlite3_result_error(context, "Invalid procedure call (Chr)", -1);
  const char byte = static_cast<char>(static_cast<unsigned char>(std::lround(code)));
  ResultText(context, DecodeCp1252(std::string_view(&byte, 1)));
}

template <int kPart>
void DatePart(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  const auto date = DateArg(context, argv[0]);
  if (!date) return;
  sqlite3_result_int(context, kPart == 0 ? date->day : kPart == 1 ? date->month : date->year);
}

void DateDiff(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[1]) || IsNullArg(argv[2])) return sqlite3_result_null(context);
  const std::string interval = TextArg(argv[0]);
  const auto from = DateArg(context, argv[1]);
  if (!from) return;
  const auto to = DateArg(context, argv[2]);
  if (!to) return;
  const long long days = DayNumber(*to) - DayNumber(*from);
  const auto seconds_of = [](const DateTime& d) {
    return DayNumber(d) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
  };
  // Jet counts the boundaries crossed, not whole periods elapsed.
  long long result;
  if (strcasecmp(interval.c_str(), "d") == 0 || strcasecmp(interval.c_str(), "y") == 0) {
    result = days;
  } else if (strcasecmp(interval.c_str(), "w") == 0) {
    result = days / 7;
  } else if (strcasecmp(interval.c_str(), "m") == 0) {
    result = (to->year - from->year) * 12LL + (to->month - from->month);
  } else if (strcasecmp(interval.c_str(), "q") == 0) {
    result = (to->year - from->year) * 4LL + ((to->month - 1) / 3 - (from->month - 1) / 3);
  } else if (strcasecmp(interval.c_str(), "yyyy") == 0) {
    result = to->year - from->year;
  } else if (strcasecmp(interval.c_str(), "h") == 0) {
    result = seconds_of(*to) / 3600 - seconds_of(*from) / 3600;
  } else if (strcasecmp(interval.c_str(), "n") == 0) {
    result = seconds_of(*to) / 60 - seconds_of(*from) / 60;
  } else if (strcasecmp(interval.c_str(), "s") == 0) {
    result = seconds_of(*to) - seconds_of(*from);
  } else {
    return sqlite3_result_error(context, "Invalid procedure call (DateDiff interval)", -1);
  }
  sqlite3_result_int64(context, result);
}

void Today(sqlite3_context* context, int, sqlite3_value**) {
  DateTime now = LocalNow();
  now.hour = now.minute = now.second = 0;
  ResultText(context, StorageText(now));
}

void Now(sqlite3_context* context, int, sqlite3_value**) {
  ResultText(context, StorageText(LocalNow()));
}

template <bool kUpper>
void ChangeCase(sqlite3_context* context, int, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  const std::string text = TextArg(argv[0]);
  ResultText(context, kUpper ? UpperCase(text) : AsciiLowerCase(text));
}

// Left(text, n), Right(text, n), Mid(text, start[, n]) on characters.
template <int kWhich>
void Substring(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) return sqlite3_result_null(context);
  const std::string text = TextArg(argv[0]);
  const std::size_t length = CodePointCount(text);
  const auto count = [&](int i) {
    const long long n = sqlite3_value_int64(argv[i]);
    return n < 0 ? std::size_t{0} : static_cast<std::size_t>(n);
  };
  std::size_t start = 0, n = length;
  if (kWhich == 0) {
    n = count(1);
  } else if (kWhich == 1) {
    n = std::min(count(1), length);
    start = length - n;
  } else {
    const std::size_t first = count(1);
    if (first < 1) return sqlite3_result_error(context, "Invalid procedure call (Mid)", -1);
    start = first - 1;
    if (argc > 2) n = count(2);
  }
  const std::size_t begin = OffsetOf(text, start);
  const std::size_t end = OffsetOf(text, std::min(length, start + std::min(n, length)));
  ResultText(context, begin < end ? text.substr(begin, end - begin) : std::string());
}

void Nz(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (!IsNullArg(argv[0])) return sqlite3_result_value(context, argv[0]);
  if (argc > 1) return sqlite3_result_value(context, argv[1]);
  ResultText(context, "");
}

}  // namespace

void RegisterJetFunctions(sqlite3* handle) {
  struct Function {
    const char* name;
    int arguments;
    bool deterministic;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
  };
  static const Function kFunctions[] = {
      {"Format", 1, true, Format},
      {"Format", 2, true, Format},
      {"IIf", 3, true, IIf},
      {"Len", 1, true, Len},
      {"Trim", 1, true, TrimSpaces<true, true>},
      {"LTrim", 1, true, TrimSpaces<true, false>},
      {"RTrim", 1, true, TrimSpaces<false, true>},
      {"CStr", 1, true, CStr},
      {"Chr", 1, true, Chr},
      {"Day", 1, true, DatePart<0>},
      {"Month", 1, true, DatePart<1>},
      {"Year", 1, true, DatePart<2>},
      {"DateDiff", 3, true, DateDiff},
      {"Date", 0, false, Today},
      {"Now", 0, false, Now},
      {"UCase", 1, true, ChangeCase<true>},
      {"LCase", 1, true, ChangeCase<false>},
      {"JetLeft", 2, true, Substring<0>},
      {"JetRight", 2, true, Substring<1>},
      {"Mid", 2, true, Substring<2>},
      {"Mid", 3, true, Substring<2>},
      {"Nz", 1, true, Nz},
      {"Nz", 2, true, Nz},
  };
  for (const Function& f : kFunctions)
    sqlite3_create_function_v2(handle, f.name, f.arguments,
                               SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), nullptr,
                               f.call, nullptr, nullptr, nullptr);
}

}  // namespace halcyra::platform::database
