#include "x12utils/X12Conversions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/AutomationError.h"
#include "platform/database/JetDate.h"

namespace halcyra::x12utils {
namespace {

constexpr const char* kSource = "m837Data";

[[noreturn]] void TypeMismatch(std::string_view text, std::string_view what) {
  platform::RaisePlatformError(platform::kTypeMismatch, kSource,
                               std::string(what) + " '" + std::string(text) + "'");
}

}  // namespace

long ToWholeNumber(std::string_view text, std::string_view what) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) TypeMismatch(text, what);
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite(number) ||
      std::fabs(number) > 2147483647.0)
    TypeMismatch(text, what);
  return static_cast<long>(std::nearbyint(number));  // default rounding: half to even
}

long ToWholeNumberOrZero(std::string_view text, std::string_view what) {
  return ToWholeNumber("0" + Trim(text), what);
}

bool ToBoolean(std::string_view text, std::string_view what) {
  const std::string trimmed = Trim(text);
  if (platform::EqualsIgnoreCase(trimmed, "True")) return true;
  if (platform::EqualsIgnoreCase(trimmed, "False")) return false;
  char* end = nullptr;
  const double number = std::strtod(trimmed.c_str(), &end);
  if (trimmed.empty() || end != trimmed.c_str() + trimmed.size()) TypeMismatch(text, what);
  return number != 0.0;
}

std::string ToX12Date(std::string_view text, std::string_view what) {
  const auto date = platform::database::ParseDateText(Trim(text));
  if (!date) TypeMismatch(text, what);
  return platform::database::FormatDate(*date, "yyyymmdd");
}

std::string PhoneDigits(std::string_view phone) {
  std::string digits;
  for (char c : phone)
    if (c != '-' && c != '(' && c != ')' && c != ' ') digits += c;
  return digits;
}

}  // namespace halcyra::x12utils
