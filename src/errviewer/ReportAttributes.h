#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

// Reading the elements and attributes of a report, with the errors the format
// requires when something is missing or not a number.
namespace halcyra::errviewer {

// Source of the errors the viewer raises itself.
inline constexpr const char* kErrViewerSource = "QvlClteErrViewer";

// The attribute's value. A missing element or attribute raises kObjectNotSet.
std::string_view RequiredAttribute(const pugi::xml_node& element, const char* name);

// The attribute's value, "" when it is absent.
inline std::string_view OptionalAttribute(const pugi::xml_node& element, const char* name) {
  return element.attribute(name).value();
}

// The first child element of that name; raises kObjectNotSet when there is none.
pugi::xml_node RequiredChild(const pugi::xml_node& element, const char* name);

// A required whole-number attribute as decimal text ("007" reads 7). Raises
// kTypeMismatch for a value that is not a whole number, kOverflow outside 32 bits.
std::string IntegerAttribute(const pugi::xml_node& element, const char* name);

}  // namespace halcyra::errviewer
