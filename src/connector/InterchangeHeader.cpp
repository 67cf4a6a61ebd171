#include "connector/InterchangeHeader.h"

#include "connector/envelope/QvlEnvelope.h"
#include "platform/Text.h"

namespace halcyra::connector {
namespace {

// The ISA has a fixed layout: its fourth character separates its elements.
char ElementSeparator(const std::string& isa) {
  return isa.size() > 3 ? isa[3] : '*';
}

}  // namespace

InterchangeHeader::InterchangeHeader(const envelope::QvlSegments& segments) {
  const std::string& isa = segments.Item(1).SegmentText();
  const char separator = ElementSeparator(isa);
  isa_ = isa.size() > 3 ? platform::Split(isa, separator) : Elements{isa};
  second_ = platform::Split(segments.Item(2).SegmentText(), separator);
  if (!IsAcknowledgement()) third_ = platform::Split(segments.Item(3).SegmentText(), separator);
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
