#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halcyra::platform::database {

// Date and time values as the database keeps them: text "yyyy-mm-dd HH:MM:SS"
// (date-only text and Jet's m/d/yyyy are read as well), or a Jet serial number of
// days since 1899-12-30 with the time as the fraction.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::optional<DateTime> ParseDateText(std::string_view text);
DateTime FromSerial(double serial);
// Days since 1970-01-01 of the date part.
long long DayNumber(const DateTime& value);
// "yyyy-mm-dd HH:MM:SS".
std::string StorageText(const DateTime& value);
// The local date and time now.
DateTime LocalNow();

// Jet's Format with a user-defined date pattern (yyyy, yy, mmmm, mmm, mm, m, dddd,
// ddd, dd, d, hh, h, nn, n, ss, s, AM/PM, "literal", \c); letter case is ignored.
std::string FormatDate(const DateTime& value, std::string_view pattern);
// True when the pattern asks for date or time parts.
bool IsDatePattern(std::string_view pattern);

}  // namespace halcyra::platform::database
