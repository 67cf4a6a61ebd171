/*
 * Turns stored setting text into booleans and 32-bit numbers and back; both readers share
 * ParseNumber, which accepts only signed decimal digits, and each failure is raised with the
 * setting's key as a type-mismatch or overflow error.
 */
#include "settings/SettingText.h"

#include <cstdint>
#include <limits>

#include "platform/AutomationError.h"
#include "platform/Text.h"

namespace halcyra::settings {
namespace {

// Decimal digits with an optional sign, blanks (line ends too) around allowed; nothing else
// ("0x10", "1e3" and "5.0" are no stored numbers). Out of range is an overflow.
bool ParseNumber(const std::string& text, const std::string& key, long long& number) {
  const std::string trimmed = platform::Trim(text, platform::kWhitespace);
  std::size_t pos = 0;
  bool negative = false;
  if (!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+')) {
    negative = trimmed[0] == '-';
    pos = 1;
  }
  if (pos == trimmed.size()) return false;
  number = 0;
  for (; pos < trimmed.size(); ++pos) {
    char c = trimmed[pos];
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    // The limit is one past the 32-bit maximum so that "-2147483648" can be read, because its
    // digits reach 2147483648 before the sign is applied; "2147483649" raises here. Checking after
    // each digit keeps number*10 far inside long long.
    if (number > std::numeric_limits<std::int32_t>::max() + 1LL)
      platform::RaisePlatformError(platform::kOverflow, "CSettings", key);
  }
  if (negative) number = -number;
  return true;
}

[[noreturn]] void RaiseMismatch(const std::string& key) {
  platform::RaisePlatformError(platform::kTypeMismatch, "CSettings", key);
}

}  // namespace

bool SettingToBool(const std::string& text, const std::string& key) {
  const std::string trimmed = platform::Trim(text, platform::kWhitespace);
  // Words are matched before numbers, so "true" and " FALSE " need no digits; any other text must
  // be a number, and every nonzero one, "-1" included, is true.
  if (platform::EqualsIgnoreCase(trimmed, "True")) return true;
  if (platform::EqualsIgnoreCase(trimmed, "False")) return false;
  long long number = 0;
  if (!ParseNumber(trimmed, key, number)) RaiseMismatch(key);
  return number != 0;
}

long SettingToLong(const std::string& text, const std::string& key) {
  long long number = 0;
  if (!ParseNumber(text, key, number)) RaiseMismatch(key);
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max())
    platform::RaisePlatformError(platform::kOverflow, "CSettings", key);
  return static_cast<long>(number);
}

std::string BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace halcyra::settings
