#include "x12utils/X12Values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "x12utils/X12Tokens.h"

namespace halcyra::x12utils {
namespace {

using guide::Type;

// The number of a run of digits (checked by the caller).
int Digits(std::string_view text) {
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

// X12 counts a number's digits, not its sign or decimal point.
std::size_t LengthOf(Type type, std::string_view text) {
  if (type != Type::kR && type != Type::kN0 && type != Type::kMoney) return text.size();
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// A decimal number: optional minus, digits, optional point and digits; at least one
// digit. Returns the decimals' count, or -1 when it is no number.
int Decimals(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return -1;
  if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction)))
    return -1;
  return static_cast<int>(fraction.size());
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string TypeFault(Type type, std::string_view text, std::uint8_t classes) {
  constexpr std::uint8_t kNumberBytes = kDigitByte | kDotByte | kMinusByte;
  switch (type) {
    case Type::kN0:
      if ((classes & ~(kDigitByte | kMinusByte)) != 0 || Decimals(text) != 0)
        return Quoted(text) + " is not a whole number";
      return {};
    case Type::kR:
    case Type::kMoney: {
      const int decimals = (classes & ~kNumberBytes) != 0 ? -1 : Decimals(text);
      if (decimals < 0) return Quoted(text) + " is not a number";
      if (type == Type::kMoney && decimals > 2)
        return Quoted(text) + " is an amount with more than two decimals";
      return {};
    }
    case Type::kDT:
      return IsDate(text) ? std::string()
                          : Quoted(text) + (text.size() == 6 ? " is not a date (YYMMDD)"
                                                             : " is not a date (CCYYMMDD)");
    case Type::kTM:
      return IsTime(text) ? std::string() : Quoted(text) + " is not a time (HHMM)";
    default:
      return {};
  }
}

}  // namespace

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDate(std::string_view text) {
  if ((text.size() != 8 && text.size() != 6) || !AllDigits(text)) return false;
  const std::size_t at = text.size() - 4;
  const int year = text.size() == 8 ? Digits(text.substr(0, 4)) : 2000 + Digits(text.substr(0, 2));
  const int month = Digits(text.substr(at, 2));
  const int day = Digits(text.substr(at + 2, 2));
  if (year < 1800 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[static_cast<std::size_t>(month - 1)]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

bool IsTime(std::string_view text) {
  if (text.size() < 4 || text.size() > 8 || text.size() == 5 || !AllDigits(text)) return false;
  if (Digits(text.substr(0, 2)) > 23 || Digits(text.substr(2, 2)) > 59) return false;
  return text.size() < 6 || Digits(text.substr(4, 2)) <= 59;
}

bool IsDateRange(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view from = text.substr(0, dash), to = text.substr(dash + 1);
  return from.size() == 8 && IsDate(from) && to.size() == 8 && IsDate(to) && from <= to;
}

std::optional<long long> Cents(std::string_view text) {
  const int decimals = Decimals(text);
  if (decimals < 0 || decimals > 2) return std::nullopt;
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  if (whole.size() > 15) return std::nullopt;
  long long cents = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), cents);
  cents *= 100;
  if (decimals > 0) cents += (text[dot + 1] - '0') * 10;
  if (decimals > 1) cents += text[dot + 2] - '0';
  return negative ? -cents : cents;
}

std::string MoneyText(long long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                std::llabs(cents) % 100);
  return text;
}

bool IsNpi(std::string_view npi) {
  if (npi.size() != 10 || !AllDigits(npi)) return false;
  int sum = 24;  // the prefix's share
  for (int i = 8; i >= 0; --i) {
    int digit = npi[static_cast<std::size_t>(i)] - '0';
    if ((8 - i) % 2 == 0) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return (10 - sum % 10) % 10 == npi[9] - '0';
}

std::string ValueFault(Type type, int min, int max, std::string_view text, std::uint8_t classes) {
  std::string fault = TypeFault(type, text, classes);
  if (!fault.empty()) return fault;
  const auto length = static_cast<int>(LengthOf(type, text));
  if (length >= min && length <= max) return {};
  return Quoted(text) + " is " + std::to_string(length) + " characters long, not " +
         std::to_string(min) + (min == max ? "" : "-" + std::to_string(max));
}

}  // namespace halcyra::x12utils
