#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Splits X12 text into segments and elements in one pass over its bytes, noting for
// each element which kinds of characters it holds, so checks need not read it again.
// An X12Tokenizer belongs to one interchange and one thread; the texts it is given
// must outlive the segments it hands out.
namespace halcyra::x12utils {

// What an element's bytes are, or-ed together.
enum ByteClass : std::uint8_t {
  kDigitByte = 1,
  kDotByte = 2,
  kMinusByte = 4,
  kSpaceByte = 8,
  kOtherByte = 16,      // letters and the other characters of the X12 sets
  kForeignByte = 32,    // outside the X12 basic and extended sets
  kComponentByte = 64,  // the component separator
};

// A segment ID in one word, for quick comparisons; 0 for no ID of two or three
// characters.
using SegmentKey = std::uint32_t;
constexpr SegmentKey KeyOf(std::string_view id) {
  if (id.empty() || id.size() > 3) return 0;
  SegmentKey key = 0;
  for (const char c : id) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

struct X12Element {
  const char* data = nullptr;
  std::uint32_t size = 0;
  std::uint8_t classes = 0;

  std::string_view Text() const { return {data, size}; }
  bool Empty() const { return size == 0; }
};

struct X12Segment {
  std::span<const X12Element> elements;  // [0] is the segment ID
  SegmentKey key = 0;                    // KeyOf the ID
  std::size_t number = 0;                // in the interchange, ISA is 1
  bool trailing_separator = false;       // its text ends with an element separator
  bool unterminated = false;             // the text ended before its terminator

  std::string_view Id() const { return elements[0].Text(); }
  // Element `position` (1..), empty past the last.
  X12Element Element(std::size_t position) const {
    return position < elements.size() ? elements[position] : X12Element{};
  }
};

// Component `component` (1..) of an element's text; empty past the last.
inline std::string_view ComponentOf(std::string_view element, int component, char separator) {
  for (int i = 1; i < component; ++i) {
    const auto at = element.find(separator);
    if (at == std::string_view::npos) return {};
    element.remove_prefix(at + 1);
  }
  return element.substr(0, element.find(separator));
}

struct X12Delimiters {
  char element = '*';
  char component = ':';
  char terminator = '~';
  char repetition = 0;  // 005010's ISA11; 0 where the version has none
};

class X12Tokenizer {
 public:
  explicit X12Tokenizer(X12Delimiters delimiters);

  const X12Delimiters& Delimiters() const { return delimiters_; }

  // Calls visit(const X12Segment&) for each whole segment of `text`, line breaks
  // before a segment skipped, and returns how many bytes it read: the rest begins a
  // segment whose terminator is still to come.
  template <typename Visit>
  std::size_t Segments(std::string_view text, Visit&& visit);

  // The text left over at the end (`rest`, less surrounding whitespace), when there is
  // any, as one last segment marked unterminated.
  template <typename Visit>
  void Rest(std::string_view rest, Visit&& visit);

 private:
  static constexpr std::uint8_t kBreak = 128;  // an element separator or terminator

  X12Delimiters delimiters_;
  std::array<std::uint8_t, 256> classes_{};
  std::vector<X12Element> elements_;
  std::size_t number_ = 0;
  std::string rest_;
};

template <typename Visit>
std::size_t X12Tokenizer::Segments(std::string_view text, Visit&& visit) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  std::size_t read = 0;
  while (true) {
    while (p < end && (*p == '\n' || *p == '\r')) ++p;
    if (p == end) return text.size();
    elements_.clear();
    const char* start = p;
    std::uint8_t classes = 0;
    for (;; ++p) {
      if (p == end) return read;
      const std::uint8_t byte_class = classes_[static_cast<unsigned char>(*p)];
      if (byte_class != kBreak) {
        classes |= byte_class;
        continue;
      }
      elements_.push_back({start, static_cast<std::uint32_t>(p - start), classes});
      start = p + 1;
      classes = 0;
      if (*p == delimiters_.terminator) break;
    }
    ++p;
    read = static_cast<std::size_t>(p - begin);
    X12Segment segment{elements_, KeyOf(elements_.front().Text()), ++number_,
                       elements_.size() > 1 && elements_.back().Empty(), false};
    visit(segment);
  }
}

template <typename Visit>
void X12Tokenizer::Rest(std::string_view rest, Visit&& visit) {
  const auto first = rest.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return;
  rest_.assign(rest.substr(first, rest.find_last_not_of(" \t\r\n") - first + 1));
  rest_ += delimiters_.terminator;
  Segments(rest_, [&](X12Segment& segment) {
    segment.unterminated = true;
    visit(segment);
  });
}

}  // namespace halcyra::x12utils
