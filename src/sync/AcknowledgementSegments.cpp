// Splitting an acknowledgement into segments and walking them strictly.
#include "sync/AcknowledgementSegments.h"

#include <charconv>

#include "platform/Text.h"

namespace halcyra::sync::acknowledgement {
namespace {

// The ISA has a fixed length: 105 characters with its component separator last.
constexpr std::size_t kIsaLength = 106;

}  // namespace

const std::string& Segment::operator[](std::size_t index) const {
  static const std::string kEmpty;
  return index < elements.size() ? elements[index] : kEmpty;
}

Segments Split(const std::vector<std::string>& texts) {
  if (texts.empty() || texts.front().rfind("ISA", 0) != 0 || texts.front().size() < kIsaLength - 1)
    throw Malformed("the interchange does not begin with a full ISA segment");
  const std::string& isa = texts.front();
  const char separator = isa[3];
  Segments segments;
  segments.component = isa.back();
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    segments.items.push_back({platform::Split(text, separator)});
  }
  return segments;
}

std::vector<std::string> Components(const std::string& element, char separator) {
  return platform::Split(element, separator);
}

std::string SegmentCursor::PeekId() const {
  return AtEnd() ? std::string() : segments_.items[next_].Id();
}

const Segment& SegmentCursor::Take(const std::string& id) {
  if (PeekId() != id)
    throw Malformed("expected " + id + " at segment " + std::to_string(next_ + 1) + ", found " +
                    (AtEnd() ? std::string("the end") : PeekId()));
  return segments_.items[next_++];
}

const Segment& SegmentCursor::TakeAny() {
  if (AtEnd()) throw Malformed("the interchange ends before its trailers");
  return segments_.items[next_++];
}

void CheckTrailers(SegmentCursor& cursor, const Segment& st, std::size_t st_index) {
  const Segment& se = cursor.Take("SE");
  const long counted = static_cast<long>(cursor.Taken() - st_index);
  if (CountOf(se[1], "SE01") != counted)
    throw Malformed("SE01 says " + se[1] + " segments, the set has " + std::to_string(counted));
  if (se[2] != st[2]) throw Malformed("SE02 " + se[2] + " does not repeat ST02 " + st[2]);
  cursor.Take("GE");
  cursor.Take("IEA");
  if (!cursor.AtEnd()) throw Malformed("segments follow the IEA: " + cursor.PeekId());
}

std::string CodeText(const std::map<std::string, std::string>& table, const std::string& code,
                     const std::string& unknown) {
  const auto found = table.find(code);
  return found == table.end() ? unknown + " " + code : found->second;
}

long CountOf(const std::string& element, const std::string& what) {
  long value = 0;
  const char* end = element.data() + element.size();
  const auto [at, error] = std::from_chars(element.data(), end, value);
  if (element.empty() || error != std::errc() || at != end || value < 0)
    throw Malformed(what + " is not a count: \"" + element + "\"");
  return value;
}

}  // namespace halcyra::sync::acknowledgement
