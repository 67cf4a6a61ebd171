#include "errviewer/ReportAttributes.h"

#include <charconv>
#include <cstdint>

#include "platform/AutomationError.h"

namespace halcyra::errviewer {
namespace {

std::string Where(const pugi::xml_node& element, const char* name) {
  return std::string(element ? element.name() : "(none)") + "/@" + name;
}

}  // namespace

std::string_view RequiredAttribute(const pugi::xml_node& element, const char* name) {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute)
    platform::RaisePlatformError(platform::kObjectNotSet, kErrViewerSource,
                                 "missing " + Where(element, name));
  return attribute.value();
}

pugi::xml_node RequiredChild(const pugi::xml_node& element, const char* name) {
  const pugi::xml_node child = element.child(name);
  if (!child)
    platform::RaisePlatformError(
        platform::kObjectNotSet, kErrViewerSource,
        "missing element " + std::string(name) + " in " + (element ? element.name() : "(none)"));
  return child;
}

std::string IntegerAttribute(const pugi::xml_node& element, const char* name) {
  std::string_view text = RequiredAttribute(element, name);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // One sign at most: "+5" and "-5" are numbers, "+-5" is not.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole =
      !text.empty() && error != std::errc::invalid_argument && end == text.data() + text.size();
  if (!whole)
    platform::RaisePlatformError(
        platform::kTypeMismatch, kErrViewerSource,
        Where(element, name) + " \"" + std::string(RequiredAttribute(element, name)) + "\"");
  if (error == std::errc::result_out_of_range || value < INT32_MIN || value > INT32_MAX)
    platform::RaisePlatformError(platform::kOverflow, kErrViewerSource, Where(element, name));
  return std::to_string(value);
}

}  // namespace halcyra::errviewer
