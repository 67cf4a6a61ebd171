#include "connector/InterchangeHeader.h"

#include "connector/envelope/QvlEnvelope.h"

namespace halcyra::connector {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The ISA has a fixed layout: its fourth character separates its elements.
char ElementSeparator(const std::string& isa) {
  return isa.size() > 3 ? isa[3] : '*';
}

}  // namespace

InterchangeHeader::InterchangeHeader(const envelope::QvlSegments& segments) {
  const std::string& isa = segments.Item(1).SegmentText();
  const char separator = ElementSeparator(isa);
  isa_ = isa.size() > 3 ? Split(isa, separator) : Elements{isa};
  second_ = Split(segments.Item(2).SegmentText(), separator);
  if (!IsAcknowledgement()) third_ = Split(segments.Item(3).SegmentText(), separator);
}

std::optional<std::string> InterchangeHeader::Element(const Elements& elements, std::size_t index) {
  if (index >= elements.size()) return std::nullopt;
  return elements[index];
}

std::optional<std::string> InterchangeHeader::Acknowledgement(std::size_t index) const {
  return IsAcknowledgement() ? Element(second_, index) : std::nullopt;
}

std::optional<std::string> InterchangeHeader::Group(std::size_t index) const {
  return IsAcknowledgement() ? std::nullopt : Element(second_, index);
}

}  // namespace halcyra::connector
