#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "x12utils/X12Guide.h"

// What X12's data types allow a value to be: dates, times, numbers and decimal
// amounts, and the length X12 counts for each. Free functions: thread-safe.
namespace halcyra::x12utils {

bool AllDigits(std::string_view text);
// CCYYMMDD, or YYMMDD with six digits; a real day of the calendar.
bool IsDate(std::string_view text);
// HHMM, HHMMSS or HHMMSS with decimal seconds.
bool IsTime(std::string_view text);
// CCYYMMDD-CCYYMMDD, the second not before the first.
bool IsDateRange(std::string_view text);
// A decimal amount in cents; nullopt when it is no number or has more than two
// decimals' worth of cents.
std::optional<long long> Cents(std::string_view text);
// Cents as a decimal amount: "-12.05".
std::string MoneyText(long long cents);
// The NPI's check digit (Luhn, with the health card prefix 80840).
bool IsNpi(std::string_view npi);

// What is wrong with `text` as a value of `type` with lengths `min`..`max` (`classes`
// are the ByteClass bits of its bytes), or "" when nothing is. Code lists are the
// caller's.
std::string ValueFault(guide::Type type, int min, int max, std::string_view text,
                       std::uint8_t classes);

}  // namespace halcyra::x12utils
