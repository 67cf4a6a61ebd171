#include "settings/SettingText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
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

// A decimal number, or nothing when the text is not one.
bool ParseNumber(const std::string& text, double& number) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  number = std::strtod(trimmed.c_str(), &end);
  return end == trimmed.c_str() + trimmed.size() && std::isfinite(number);
}

[[noreturn]] void RaiseMismatch(const std::string& key) {
  platform::RaisePlatformError(platform::kTypeMismatch, "CSettings", key);
}

}  // namespace

bool SettingToBool(const std::string& text, const std::string& key) {
  const std::string trimmed = Trimmed(text);
  if (EqualsIgnoringCase(trimmed, "True")) return true;
  if (EqualsIgnoringCase(trimmed, "False")) return false;
  double number = 0;
  if (!ParseNumber(trimmed, number)) RaiseMismatch(key);
  return number != 0;
}

long SettingToLong(const std::string& text, const std::string& key) {
  double number = 0;
  if (!ParseNumber(text, number)) RaiseMismatch(key);
  // Rounded half to even, like the platform's conversion.
  double rounded = std::nearbyint(number);
  if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    platform::RaisePlatformError(platform::kOverflow, "CSettings", key);
  return static_cast<long>(rounded);
}

std::string BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace halcyra::settings
