#include "settings/SettingText.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/AutomationError.h"

namespace halcyra::settings {
namespace {

std::string Trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

// Decimal digits with an optional sign, blanks around allowed; nothing else ("0x10",
// "1e3" and "5.0" are no stored numbers). Out of range is an overflow.
bool ParseNumber(const std::string& text, const std::string& key, long long& number) {
  const std::string trimmed = Trimmed(text);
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
  const std::string trimmed = Trimmed(text);
  if (EqualsIgnoringCase(trimmed, "True")) return true;
  if (EqualsIgnoringCase(trimmed, "False")) return false;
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
