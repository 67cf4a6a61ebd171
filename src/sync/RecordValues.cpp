#include "sync/RecordValues.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/AutomationError.h"
#include "platform/Text.h"

namespace halcyra::sync::sync_records {
namespace {

std::string RecordText(const char* attribute, std::size_t number) {
  return "attribute '" + std::string(attribute) + "' of record " + std::to_string(number);
}

// Values are trimmed of spaces and tabs.
std::string_view Trimmed(const char* text) {
  return platform::TrimmedView(text, " \t");
}

// A decimal number rounded to a whole one, halves to even; false when the text is
// not a number.
bool WholeNumber(std::string_view text, long long& value) {
  if (text.empty()) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(number) ||
      std::fabs(number) > 9.0e18)
    return false;
  // No hexadecimal, infinity or exponent spellings: plain decimal text only.
  for (char c : copy)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'))
      return false;
  value = static_cast<long long>(std::nearbyint(number));
  return true;
}

[[noreturn]] void Mismatch(const Field& field, std::size_t number, const char* source,
                           const char* text) {
  platform::RaisePlatformError(platform::kTypeMismatch, source,
                               RecordText(field.attribute, number) + " is '" + text + "'");
}

}  // namespace

const char* Required(const pugi::xml_node& record, const char* attribute, std::size_t number,
                     const char* source) {
  const pugi::xml_attribute found = record.attribute(attribute);
  if (!found)
    platform::RaisePlatformError(platform::kObjectNotSet, source,
                                 RecordText(attribute, number) + " is missing");
  return found.value();
}

platform::database::Value Convert(const pugi::xml_node& record, const Field& field,
                                  std::size_t number, const char* source) {
  const char* text = Required(record, field.attribute, number, source);
  long long whole = 0;
  switch (field.kind) {
    case Kind::kText:
      return platform::database::Value(std::string_view(text));
    case Kind::kNumberEmptyZero:
      if (Trimmed(text).empty()) return platform::database::Value(0);
      [[fallthrough]];
    case Kind::kNumber:
      if (!WholeNumber(Trimmed(text), whole)) Mismatch(field, number, source, text);
      return platform::database::Value(whole);
    case Kind::kYesNo: {
      const std::string_view value = Trimmed(text);
      if (platform::EqualsIgnoreCase(value, "True")) return platform::database::Value(1);
      if (platform::EqualsIgnoreCase(value, "False")) return platform::database::Value(0);
      if (!WholeNumber(value, whole)) Mismatch(field, number, source, text);
      return platform::database::Value(whole != 0 ? 1 : 0);
    }
  }
  Mismatch(field, number, source, text);
}

int RoundedPercent(std::size_t k, std::size_t n) {
  const std::size_t scaled = k * 100;
  std::size_t quotient = scaled / n;
  const std::size_t twice_rest = (scaled % n) * 2;
  if (twice_rest > n || (twice_rest == n && quotient % 2 == 1)) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace halcyra::sync::sync_records
