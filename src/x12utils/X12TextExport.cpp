#include "x12utils/X12TextExport.h"

#include <cstdlib>
#include <cstring>

#include "platform/AutomationError.h"

namespace halcyra::x12utils {
namespace {

constexpr char kElementSeparator = '*';
constexpr char kSegmentTerminator = '~';

// "CLM05_02" after "CLM" -> element 5, component 2; "NM103" -> 3, 0. False for a
// name that is not a segment attribute.
bool ParsePosition(const char* name, std::size_t id_length, int& element, int& component) {
  const char* rest = name + id_length;
  if (std::strlen(rest) < 2) return false;
  element = (rest[0] - '0') * 10 + (rest[1] - '0');
  component = 0;
  if (rest[2] == '_' && rest[3] && rest[4] && !rest[5])
    component = (rest[3] - '0') * 10 + (rest[4] - '0');
  else if (rest[2] != '\0')
    return false;
  return true;
}

void AppendSegment(pugi::xml_node segment, char component_separator, std::string& text) {
  const std::size_t id_length = std::strlen(segment.name());
  text += segment.name();
  int element = 0;
  int component = 0;
  for (pugi::xml_attribute attribute : segment.attributes()) {
    int position = 0;
    int part = 0;
    if (!ParsePosition(attribute.name(), id_length, position, part) || position == 0) continue;
    if (position != element) {
      // Absent elements in between still take their separators.
      text.append(static_cast<std::size_t>(position - element), kElementSeparator);
      element = position;
      component = part > 0 ? 1 : 0;
      for (; component < part; ++component) text += component_separator;
    } else {
      for (; component < part; ++component) text += component_separator;
    }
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
