#include "x12utils/X12TextExport.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/AutomationError.h"

namespace halcyra::x12utils {
namespace {

constexpr char kElementSeparator = '*';
constexpr char kSegmentTerminator = '~';

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "CLM05_02" of "CLM" -> element 5, component 2; "NM103" -> 3, 0. False for a
// name that is not a segment attribute.
bool ParsePosition(const char* name, std::string_view id, int& element, int& component) {
  if (std::strncmp(name, id.data(), id.size()) != 0) return false;
  const char* rest = name + id.size();
  if (!IsDigit(rest[0]) || !IsDigit(rest[1])) return false;
  element = (rest[0] - '0') * 10 + (rest[1] - '0');
  component = 0;
  if (rest[2] == '_' && IsDigit(rest[3]) && IsDigit(rest[4]) && !rest[5])
    component = (rest[3] - '0') * 10 + (rest[4] - '0');
  else if (rest[2] != '\0')
    return false;
  return true;
}

// The text has room for each element and component once, in order: one that comes
// again or goes back is not the writer's.
[[noreturn]] void RaiseOutOfOrder(pugi::xml_node segment, pugi::xml_attribute attribute) {
  platform::RaisePlatformError(platform::kTypeMismatch, "X12TextFromDocument",
                               std::string("not a segment document: ") + attribute.name() +
                                   " is out of order in " + segment.name());
}

void AppendSegment(pugi::xml_node segment, char component_separator, std::string& text) {
  const std::string_view id = segment.name();
  text += id;
  int element = 0;
  int component = 0;
  for (pugi::xml_attribute attribute : segment.attributes()) {
    int position = 0;
    int part = 0;
    if (!ParsePosition(attribute.name(), id, position, part) || position == 0) continue;
    if (position < element || (position == element && part <= component))
      RaiseOutOfOrder(segment, attribute);
    if (position != element) {
      // Absent elements in between still take their separators.
      text.append(static_cast<std::size_t>(position - element), kElementSeparator);
      element = position;
      component = part > 0 ? 1 : 0;
    }
    for (; component < part; ++component) text += component_separator;
    text += attribute.value();
  }
  text += kSegmentTerminator;
  text += '\n';
}

void AppendChildren(pugi::xml_node parent, char component_separator, std::string& text) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    AppendSegment(child, component_separator, text);
    AppendChildren(child, component_separator, text);
  }
}

}  // namespace

std::string X12TextFromDocument(pugi::xml_node root) {
  const char* isa16 = root.child("ISA").attribute("ISA16").value();
  const char component_separator = *isa16 ? *isa16 : ':';
  std::string text;
  AppendChildren(root, component_separator, text);
  return text;
}

std::string X12TextFromDocument(const X12SegmentDocument& document) {
  return document.X12Text();
}

std::string X12TextFromXml(const std::string& xml) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_string(xml.c_str());
  if (!parsed || !document.document_element())
    platform::RaisePlatformError(platform::kTypeMismatch, "X12TextFromXml",
                                 std::string("not a segment document: ") + parsed.description());
  return X12TextFromDocument(document.document_element());
}

}  // namespace halcyra::x12utils
