/*
 * Converts between Jet-style date values and text. ParseDateText reads "yyyy-mm-dd" or "m/d/yyyy"
 * text with an optional time. FromSerial turns a Jet serial (days from 1899-12-30 plus a fraction
 * of a day) into calendar fields, and DayNumber maps fields to a day count from 1970-01-01, which
 * FormatDate uses for the day of the year and the weekday. StorageText writes the fixed
 * "yyyy-mm-dd HH:MM:SS" form, and FormatDate expands patterns of y, m, d, h, n, s, q and AM/PM.
 */
#include "platform/database/JetDate.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace halcyra::platform::database {
namespace {

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12; Valid tests it before calling here, and && stops at the first
  // failed test.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Years below 100 are refused, so a two-digit year such as "3/7/01" never parses.
bool Valid(const DateTime& v) {
  return v.year >= 100 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1 &&
         v.day <= DaysInMonth(v.year, v.month) && v.hour >= 0 && v.hour < 24 && v.minute >= 0 &&
         v.minute < 60 && v.second >= 0 && v.second < 60;
}

// Reads up to max_digits digits at pos; false when there is none.
bool ReadNumber(std::string_view text, std::size_t& pos, int max_digits, int& out) {
  int digits = 0;
  out = 0;
  while (pos < text.size() && digits < max_digits &&
         std::isdigit(static_cast<unsigned char>(text[pos]))) {
    out = out * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// "HH:MM[:SS][ AM|PM]" at pos, to the end of the text.
bool ReadTime(std::string_view text, std::size_t pos, DateTime& v) {
  if (!ReadNumber(text, pos, 2, v.hour) || !Expect(text, pos, ':') ||
      !ReadNumber(text, pos, 2, v.minute))
    return false;
  // Seconds are optional, but a second ":" must be followed by digits; without one, v.second is
  // left as it was.
  if (Expect(text, pos, ':') && !ReadNumber(text, pos, 2, v.second)) return false;
  // Fractions of a second are dropped.
  if (Expect(text, pos, '.'))
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    // Only all-uppercase or all-lowercase AM/PM is accepted, and nothing may follow it.
    const bool pm = rest == "PM" || rest == "pm";
    if (!pm && rest != "AM" && rest != "am") return false;
    if (v.hour < 1 || v.hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    v.hour = v.hour % 12 + (pm ? 12 : 0);
  }
  return true;
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::optional<DateTime> ParseDateText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  DateTime v;
  std::size_t pos = 0;
  int first = 0;
  // Exactly four digits followed by "-" mean year first, and one or two digits followed by "/"
  // mean month first, so "20011-1-1" and "123-4-5" are refused.
  if (!ReadNumber(text, pos, 4, first)) return std::nullopt;
  if (pos == 4 && Expect(text, pos, '-')) {
    v.year = first;
    if (!ReadNumber(text, pos, 2, v.month) || !Expect(text, pos, '-') ||
        !ReadNumber(text, pos, 2, v.day))
      return std::nullopt;
  } else if (pos <= 2 && Expect(text, pos, '/')) {
    v.month = first;
    if (!ReadNumber(text, pos, 2, v.day) || !Expect(text, pos, '/') ||
        !ReadNumber(text, pos, 4, v.year))
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (pos < text.size()) {
    // A time may follow after any run of spaces and "T"s, as in "1970-01-01T08:30", and it must
    // then reach the end of the text.
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) ++pos;
    if (!ReadTime(text, pos, v)) return std::nullopt;
  }
  // Calendar checks come last, so "2/30/2001" reads fully and is refused here.
  if (!Valid(v)) return std::nullopt;
  return v;
}

long long DayNumber(const DateTime& v) {
  // Days from the civil calendar (proleptic Gregorian).
  const long long y = v.year - (v.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (v.month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + v.day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime FromSerial(double serial) {
  // Jet's serial 0 is 1899-12-30, which is day -25569 from 1970-01-01. Negative
  // serials count days back while the fraction still adds the time.
  const double whole = std::trunc(serial);
  double fraction = std::fabs(serial - whole);
  // z counts days from 0000-03-01, and serial 0 lies 25569 days before 1970-01-01. Serial -1.25
  // gives the day 1899-12-29, and its fraction 0.25 still adds 06:00:00.
  long long z = static_cast<long long>(whole) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0; mp 10 and 11 become January and February, whose year is one
  // more.
  const long long mp = (5 * doy + 2) / 153;
  DateTime v;
  v.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  v.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  v.year = static_cast<int>(yoe + era * 400 + (v.month <= 2 ? 1 : 0));
  long long seconds = std::llround(fraction * 86400.0);
  // A fraction such as 0.999999999 rounds to a full day; clamping keeps it at 23:59:59 on the same
  // day rather than giving 24:00:00.
  if (seconds >= 86400) seconds = 86399;
  v.hour = static_cast<int>(seconds / 3600);
  v.minute = static_cast<int>(seconds / 60 % 60);
  v.second = static_cast<int>(seconds % 60);
  return v;
}

std::string StorageText(const DateTime& v) {
  // Every date column of every row read comes here: no formatting call for the
  // values that fit their fields.
  if (v.year >= 0 && v.year <= 9999 && v.month >= 0 && v.month <= 99 && v.day >= 0 && v.day <= 99 &&
      v.hour >= 0 && v.hour <= 99 && v.minute >= 0 && v.minute <= 99 && v.second >= 0 &&
      v.second <= 99) {
    char text[19];
    auto two = [&](std::size_t at, int value) {
      text[at] = static_cast<char>('0' + value / 10);
      text[at + 1] = static_cast<char>('0' + value % 10);
    };
    two(0, v.year / 100);
    two(2, v.year % 100);
    text[4] = '-';
    two(5, v.month);
    text[7] = '-';
    two(8, v.day);
    text[10] = ' ';
    two(11, v.hour);
    text[13] = ':';
    two(14, v.minute);
    text[16] = ':';
    two(17, v.second);
    return std::string(text, sizeof text);
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day,
                v.hour, v.minute, v.second);
  return buffer;
}

DateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills this local tm rather than shared static storage; tm_year counts from 1900
  // and tm_mon from 0.
  localtime_r(&now, &local);
  DateTime v;
  v.year = local.tm_year + 1900;
  v.month = local.tm_mon + 1;
  v.day = local.tm_mday;
  v.hour = local.tm_hour;
  v.minute = local.tm_min;
  v.second = local.tm_sec;
  return v;
}

bool IsDatePattern(std::string_view pattern) {
  // Every character counts in either case, escaped and quoted text included; the first y, m, d, h,
  // n, s or q makes it a date pattern.
  for (char c : pattern) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'y':
      case 'm':
      case 'd':
      case 'h':
      case 'n':
      case 's':
      case 'q':
        return true;
      default:
        break;
    }
  }
  return false;
}

std::string FormatDate(const DateTime& v, std::string_view pattern) {
  // "YYYYMMDD", which every X12 date takes, needs no pattern reading.
  if (pattern.size() == 8 && strncasecmp(pattern.data(), "yyyymmdd", 8) == 0 && v.year >= 0 &&
      v.year <= 9999) {
    const char digits[8] = {
        static_cast<char>('0' + v.year / 1000),     static_cast<char>('0' + v.year / 100 % 10),
        static_cast<char>('0' + v.year / 10 % 10),  static_cast<char>('0' + v.year % 10),
        static_cast<char>('0' + v.month / 10 % 10), static_cast<char>('0' + v.month % 10),
        static_cast<char>('0' + v.day / 10 % 10),   static_cast<char>('0' + v.day % 10)};
    return std::string(digits, sizeof digits);
  }
  // Split the pattern into tokens first, so that "m" after an hour or before a
  // second can be read as minutes.
  struct Token {
    char letter;  // 0 for literal text
    std::size_t count;
    std::string literal;
  };
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\\' && i + 1 < pattern.size()) {
      tokens.push_back({0, 0, std::string(1, pattern[i + 1])});
      i += 2;
    } else if (c == '"') {
      // An unclosed quote takes the rest of the pattern as literal text.
      const auto close = pattern.find('"', i + 1);
      const auto end = close == std::string_view::npos ? pattern.size() : close;
      tokens.push_back({0, 0, std::string(pattern.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if ((lower == 'a') &&
               (pattern.substr(i, 5) == "AM/PM" || pattern.substr(i, 5) == "am/pm")) {
      tokens.push_back({'a', 5, std::string(pattern.substr(i, 5))});
      i += 5;
    } else if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 'n' ||
               lower == 's' || lower == 'q') {
      // A run of one letter in mixed case, such as "Mm", is one token of count 2.
      std::size_t n = 1;
      while (i + n < pattern.size() &&
             std::tolower(static_cast<unsigned char>(pattern[i + n])) == lower)
        ++n;
      tokens.push_back({lower, n, {}});
      i += n;
    } else {
      tokens.push_back({0, 0, std::string(1, c)});
      ++i;
    }
  }
  // One AM/PM marker anywhere makes every hour token 12-hour.
  const bool twelve_hour =
      std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.letter == 'a'; });
  std::string out;
  // Holds the last letter token; literals do not reset it, so the "mm" of "hh:mm" still sees 'h'
  // before it.
  char previous_letter = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.letter == 0) {
      out += t.literal;
      continue;
    }
    char next_letter = 0;
    // Looks past literals to the next letter token, so the "mm" of "mm:ss" is minutes, while in
    // "mm/dd" it is a month.
    for (std::size_t j = i + 1; j < tokens.size() && !next_letter; ++j)
      next_letter = tokens[j].letter;
    switch (t.letter) {
      case 'y':
        if (t.count >= 3) {
          std::string year = std::to_string(v.year);
          out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
        } else if (t.count == 2) {
          out += TwoDigits(v.year % 100);
        } else {
          DateTime jan1 = v;
          jan1.month = 1;
          jan1.day = 1;
          out += std::to_string(DayNumber(v) - DayNumber(jan1) + 1);
        }
        break;
      case 'm':
        // Only runs of one or two letters can be minutes; "mmm" after an hour is still a month
        // name.
        if (t.count <= 2 && (previous_letter == 'h' || next_letter == 's')) {
          out += t.count == 2 ? TwoDigits(v.minute) : std::to_string(v.minute);
        } else if (t.count >= 4) {
          out += kMonthNames[v.month - 1];
        } else if (t.count == 3) {
          out += std::string(kMonthNames[v.month - 1]).substr(0, 3);
        } else {
          out += t.count == 2 ? TwoDigits(v.month) : std::to_string(v.month);
        }
        break;
      case 'd': {
        // The remainder is negative before 1970, so 7 is added before the offset of 4; day -1
        // gives (-1 + 7 + 4) % 7 = 3, Wednesday.
        const int weekday =
            static_cast<int>(((DayNumber(v) % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
        if (t.count >= 4)
          out += kDayNames[weekday];
        else if (t.count == 3)
          out += std::string(kDayNames[weekday]).substr(0, 3);
        else
          out += t.count == 2 ? TwoDigits(v.day) : std::to_string(v.day);
        break;
      }
      case 'h': {
        int hour = v.hour;
        // Hour 0 shows as 12 and hour 13 as 1.
        if (twelve_hour) hour = hour % 12 == 0 ? 12 : hour % 12;
        out += t.count >= 2 ? TwoDigits(hour) : std::to_string(hour);
        break;
      }
      case 'n':
        out += t.count >= 2 ? TwoDigits(v.minute) : std::to_string(v.minute);
        break;
      case 's':
        out += t.count >= 2 ? TwoDigits(v.second) : std::to_string(v.second);
        break;
      case 'q':
        // Months 1 to 3 give quarter 1, months 4 to 6 give 2, and so on.
        out += std::to_string((v.month - 1) / 3 + 1);
        break;
      case 'a': {
        // The marker's case as written picks "AM"/"PM" or "am"/"pm"; hours 0 to 11 are AM.
        const bool upper = t.literal[0] == 'A';
        out += v.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
        break;
      }
      default:
        break;
    }
    previous_letter = t.letter;
  }
  return out;
}

}  // namespace halcyra::platform::database
