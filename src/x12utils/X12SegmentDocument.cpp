#include "x12utils/X12SegmentDocument.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <stdexcept>

#include "platform/Text.h"
#include "platform/Utf8.h"

namespace halcyra::x12utils {
namespace {

// A run of list positions that forms one composite element; `last` < 0 runs to the
// end of the list.
struct CompositeRun {
  int first;
  int last;
};

constexpr std::array<CompositeRun, 2> kClmRuns{{{4, 6}, {12, 16}}};
constexpr std::array<CompositeRun, 8> kHiRuns{
    {{0, 6}, {7, 13}, {14, 20}, {21, 27}, {28, 34}, {35, 41}, {42, 48}, {49, -1}}};
constexpr std::array<CompositeRun, 2> kSv1Runs{{{0, 6}, {12, 15}}};
constexpr std::array<CompositeRun, 1> kSv5Runs{{{0, 1}}};
constexpr std::array<CompositeRun, 1> kSvdRuns{{{2, 8}}};

std::span<const CompositeRun> CompositeRuns(std::string_view id) {
  if (id == "CLM") return kClmRuns;
  if (id == "HI") return kHiRuns;
  if (id == "SV1") return kSv1Runs;
  if (id == "SV5") return kSv5Runs;
  if (id == "SVD") return kSvdRuns;
  return {};
}

// Attribute values are escaped as pugixml escapes them, so the text stays what the
// pugixml document wrote: control characters as "&#NN;" with two digits, '>' and
// '\'' as they are.
constexpr bool NeedsEscape(unsigned char c) {
  return c < 32 || c == '&' || c == '<' || c == '"';
}

// What a value's bytes say about it, found in one pass as it is stored.
enum ByteClass : std::uint8_t { kEscaped = 1, kNonAscii = 2, kNul = 4 };

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    classes[byte] =
        static_cast<std::uint8_t>((NeedsEscape(byte) ? kEscaped : 0) |
                                  (byte >= 0x80 ? kNonAscii : 0) | (byte == 0 ? kNul : 0));
  }
  return classes;
}();

}  // namespace

// A text written in pieces to a sink through one buffer: Room makes space for what
// follows (handing the buffer's text on when it is full), Put copies without checks.
class SegmentTextWriter {
 public:
  static constexpr std::size_t kPiece = 64 * 1024;

  explicit SegmentTextWriter(const X12SegmentDocument::Sink& sink) : sink_(sink) {
    text_.resize(kPiece);
  }
  SegmentTextWriter(const SegmentTextWriter&) = delete;
  SegmentTextWriter& operator=(const SegmentTextWriter&) = delete;

  // Makes room for `size` more characters; the Put calls after it must not write more.
  void Room(std::size_t size) {
    if (used_ + size <= text_.size()) return;
    Flush();
    if (size > text_.size()) text_.resize(size);
  }
  void Put(char c) { text_[used_++] = c; }
  void Put(std::string_view part) {
    std::memcpy(text_.data() + used_, part.data(), part.size());
    used_ += part.size();
  }
  void PutEscaped(std::string_view value) {
    for (const char c : value) {
      if (!NeedsEscape(static_cast<unsigned char>(c))) {
        Put(c);
      } else if (c == '&') {
        Put("&amp;");
      } else if (c == '<') {
        Put("&lt;");
      } else if (c == '"') {
        Put("&quot;");
      } else {
        const auto code = static_cast<unsigned char>(c);
        const char escaped[] = {'&', '#', static_cast<char>('0' + code / 10),
                                static_cast<char>('0' + code % 10), ';'};
        Put(std::string_view(escaped, sizeof escaped));
      }
    }
  }
  void Flush() {
    if (used_ > 0) sink_(std::string_view(text_.data(), used_));
    used_ = 0;
  }

 private:
  const X12SegmentDocument::Sink& sink_;
  std::string text_;
  std::size_t used_ = 0;
};

namespace {

// The most an escaped value takes ("&quot;").
constexpr std::size_t kMostPerEscapedCharacter = 6;

std::size_t EscapedSize(std::string_view value) {
  std::size_t size = 0;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // "&amp;" and "&#NN;" take 5, "&lt;" 4, "&quot;" 6.
    if (!NeedsEscape(byte))
      size += 1;
    else if (c == '<')
      size += 4;
    else if (c == '"')
      size += 6;
    else
      size += 5;
  }
  return size;
}

std::size_t AttributeNameSize(std::size_t id_size, int component) {
  return id_size + (component > 0 ? 5 : 2);
}

// "NM1" + 3 -> "NM103"; with a component, "CLM05_01".
void PutAttributeName(std::string_view id, int position, int component, SegmentTextWriter& text) {
  const char digits[5] = {
      static_cast<char>('0' + position / 10 % 10), static_cast<char>('0' + position % 10), '_',
      static_cast<char>('0' + component / 10 % 10), static_cast<char>('0' + component % 10)};
  text.Put(id);
  text.Put(std::string_view(digits, component > 0 ? 5 : 2));
}

// Values are C strings in XML attributes: text after a NUL is not kept.
std::string_view UpToNul(const std::string& text) {
  return std::string_view(text.c_str());
}

}  // namespace

std::size_t X12SegmentDocument::LastValueOffset(const Segment& segment) const {
  std::size_t offset = segment.text_offset;
  for (std::uint32_t i = 0; i + 1 < segment.attribute_count; ++i)
    offset += attributes_[segment.first_attribute + i].size;
  return offset;
}

void X12SegmentDocument::Create(const std::string& UserName, const std::string& AppName,
                                const std::string& AppVersion, const std::string& OSVersion) {
  // Capacity is kept: the next interchange is likely as large as this one.
  root_name_ = "data";
  root_attributes_ = {{"UserName", std::string(UpToNul(UserName))},
                      {"AppName", std::string(UpToNul(AppName))},
                      {"AppVersion", std::string(UpToNul(AppVersion))},
                      {"OSVersion", std::string(UpToNul(OSVersion))}};
  text_.clear();
  segments_.assign(1, Segment{});
  attributes_.clear();
  current_parent_ = kRoot;
  ++revision_;
}

X12SegmentDocument::Node X12SegmentDocument::WriteSegment(const std::string& SegmentID,
                                                          const X12Values& Values) {
  ++segment_count_;
  ++revision_;
  const std::string_view id = UpToNul(SegmentID);
  const Node node = static_cast<Node>(segments_.size());
  Segment segment;
  segment.text_offset = static_cast<std::uint32_t>(text_.size());
  segment.first_attribute = static_cast<std::uint32_t>(attributes_.size());
  Segment& parent = segments_[current_parent_];
  if (parent.last_child == kNone)
    parent.first_child = node;
  else
    segments_[parent.last_child].next_sibling = node;
  parent.last_child = node;
  segments_.push_back(segment);

  auto add = [&](std::string_view value, int position, int component) {
    std::uint8_t classes = 0;
    for (const char c : value) classes |= kByteClasses[static_cast<unsigned char>(c)];
    if (classes & kNul) value = value.substr(0, value.find('\0'));
    text_.append(value);
    Attribute attribute{static_cast<std::uint32_t>(value.size()),
                        static_cast<std::uint8_t>(position % 100),
                        static_cast<std::uint8_t>(component > 0 ? (component - 1) % 100 + 1 : 0)};
    // Flags of the whole value: text after a NUL can only make it take the general path.
    attribute.plain = (classes & kEscaped) == 0;
    attribute.ascii = (classes & kNonAscii) == 0;
    attributes_.push_back(attribute);
    ++segments_[node].attribute_count;
  };
  add(id, 0, 0);

  const auto runs = CompositeRuns(SegmentID);
  auto run_of = [&](int i) -> const CompositeRun* {
    for (const auto& run : runs)
      if (i >= run.first && (run.last < 0 || i <= run.last)) return &run;
    return nullptr;
  };

  int position = 0;
  int component = 0;
  for (int i = 0; i < static_cast<int>(Values.size()); ++i) {
    const CompositeRun* run = run_of(i);
    if (run) ++component;
    add(Values[static_cast<std::size_t>(i)].text(), position + 1, component);
    if (run && run->last == i) {
      TrimComposite(node, component);
      component = 0;
    }
    if (component == 0) ++position;
  }

  // Trailing empty attributes are not written; a value of spaces counts as a value.
  Segment& written = segments_[node];
  while (written.attribute_count > 0 &&
         attributes_[written.first_attribute + written.attribute_count - 1].size == 0)
    RemoveLastAttribute(written);

  if (std::string_view(SegmentID) == "HL") current_parent_ = node;
  return node;
}

void X12SegmentDocument::RemoveLastAttribute(Segment& segment) {
  const std::uint32_t last = segment.first_attribute + segment.attribute_count - 1;
  // The latest segment's attributes and values end the storage; give them back.
  if (last + 1 == attributes_.size()) {
    const std::uint32_t size = attributes_.back().size;
    if (size > 0 && LastValueOffset(segment) + size == text_.size())
      text_.resize(text_.size() - size);
    attributes_.pop_back();
  }
  --segment.attribute_count;
}

void X12SegmentDocument::TrimComposite(Node Element, int ComponentCount) {
  Segment& segment = segments_.at(Element);
  ++revision_;
  for (int i = 0; i < ComponentCount - 1 && segment.attribute_count > 0; ++i) {
    const Attribute& last = attributes_[segment.first_attribute + segment.attribute_count - 1];
    if (!platform::IsBlank(std::string_view(text_.data() + LastValueOffset(segment), last.size)))
      return;
    RemoveLastAttribute(segment);
  }
}

// In place, in one pass; false when an upper-case value takes more or fewer bytes
// than the value (only a few letters outside ASCII do), with the values before it
// already upper case (upper-casing them again changes nothing).
bool X12SegmentDocument::UpperCaseValues() {
  for (std::size_t node = 1; node < segments_.size(); ++node) {
    const Segment& segment = segments_[node];
    char* text = text_.data() + segment.text_offset;
    for (std::uint32_t i = 0; i < segment.attribute_count; ++i) {
      const Attribute& attribute = attributes_[segment.first_attribute + i];
      if (attribute.ascii) {
        for (std::uint32_t c = 0; c < attribute.size; ++c)
          if (text[c] >= 'a' && text[c] <= 'z') text[c] = static_cast<char>(text[c] - ('a' - 'A'));
      } else {
        const std::string upper = platform::UpperCase(std::string_view(text, attribute.size));
        if (upper.size() != attribute.size) return false;
        std::copy(upper.begin(), upper.end(), text);
      }
      text += attribute.size;
    }
  }
  return true;
}

// Every value written again, upper case, into a new text.
void X12SegmentDocument::UpperCaseValuesAnew() {
  std::string upper_text;
  upper_text.reserve(text_.size());
  for (std::size_t node = 1; node < segments_.size(); ++node) {
    Segment& segment = segments_[node];
    std::size_t offset = segment.text_offset;
    segment.text_offset = static_cast<std::uint32_t>(upper_text.size());
    for (std::uint32_t i = 0; i < segment.attribute_count; ++i) {
      Attribute& attribute = attributes_[segment.first_attribute + i];
      // Upper case keeps control characters, '&', '<' and '"', so `plain` still holds.
      const std::string upper =
          platform::UpperCase(std::string_view(text_.data() + offset, attribute.size));
      offset += attribute.size;
      upper_text += upper;
      attribute.size = static_cast<std::uint32_t>(upper.size());
    }
  }
  text_.swap(upper_text);
}

void X12SegmentDocument::Finish() {
  root_name_ = "DATA";
  for (auto& [name, value] : root_attributes_) value = platform::UpperCase(value);
  if (!UpperCaseValues()) UpperCaseValuesAnew();
  ++revision_;
}

std::string X12SegmentDocument::AttributeName(const Segment& segment,
                                              const Attribute& attribute) const {
  std::string name;
  const X12SegmentDocument::Sink sink = [&name](std::string_view piece) { name += piece; };
  SegmentTextWriter writer(sink);
  PutAttributeName(Id(segment), attribute.position, attribute.component, writer);
  writer.Flush();
  return name;
}

void X12SegmentDocument::WriteElement(Node node, SegmentTextWriter& text) const {
  const Segment& segment = segments_[node];
  const std::string_view name = node == kRoot ? std::string_view(root_name_) : Id(segment);
  text.Room(name.size() + 1);
  text.Put('<');
  text.Put(name);
  if (node == kRoot) {
    for (const auto& [attribute, value] : root_attributes_) {
      text.Room(attribute.size() + 4 + value.size() * kMostPerEscapedCharacter);
      text.Put(' ');
      text.Put(attribute);
      text.Put("=\"");
      text.PutEscaped(value);
      text.Put('"');
    }
  }
  ForEachAttribute(segment, [&](const Attribute& attribute, std::string_view value) {
    text.Room(AttributeNameSize(name.size(), attribute.component) + 4 +
              value.size() * (attribute.plain ? 1 : kMostPerEscapedCharacter));
    text.Put(' ');
    PutAttributeName(name, attribute.position, attribute.component, text);
    text.Put("=\"");
    if (attribute.plain)
      text.Put(value);
    else
      text.PutEscaped(value);
    text.Put('"');
  });
  if (segment.first_child == kNone) {
    text.Room(2);
    text.Put("/>");
    return;
  }
  text.Room(1);
  text.Put('>');
  for (Node child = segment.first_child; child != kNone; child = segments_[child].next_sibling)
    WriteElement(child, text);
  text.Room(name.size() + 3);
  text.Put("</");
  text.Put(name);
  text.Put('>');
}

std::size_t X12SegmentDocument::XmlSize() const {
  std::size_t size = 0;
  for (Node node = 0; node < segments_.size(); ++node) {
    const Segment& segment = segments_[node];
    const std::size_t name = node == kRoot ? root_name_.size() : Id(segment).size();
    // "<NAME" and "/>", or "<NAME" ">" "</NAME>".
    size += 1 + name + (segment.first_child == kNone ? 2 : 4 + name);
    if (node == kRoot)
      for (const auto& [attribute, value] : root_attributes_)
        size += attribute.size() + 4 + EscapedSize(value);
    ForEachAttribute(segment, [&](const Attribute& attribute, std::string_view value) {
      size += 4 + AttributeNameSize(name, attribute.component) +
              (attribute.plain ? value.size() : EscapedSize(value));
    });
  }
  return size;
}

void X12SegmentDocument::WriteXml(const Sink& sink) const {
  SegmentTextWriter text(sink);
  WriteElement(kRoot, text);
  text.Flush();
}

std::string X12SegmentDocument::Xml() const {
  std::string xml;
  xml.reserve(XmlSize());
  WriteXml([&xml](std::string_view piece) { xml += piece; });
  return xml;
}

std::string X12SegmentDocument::SegmentValue(std::string_view id, int position) const {
  std::string value;
  for (Node child = segments_[kRoot].first_child; child != kNone;
       child = segments_[child].next_sibling) {
    const Segment& segment = segments_[child];
    if (Id(segment) != id) continue;
    value.clear();
    ForEachAttribute(segment, [&](const Attribute& attribute, std::string_view text) {
      if (attribute.position == position && attribute.component == 0) value = text;
    });
  }
  return value;
}

void X12SegmentDocument::ReserveFor(double times) {
  const auto scaled = [times](std::size_t size) {
    return static_cast<std::size_t>(static_cast<double>(size) * times);
  };
  text_.reserve(scaled(text_.size()));
  segments_.reserve(scaled(segments_.size()));
  attributes_.reserve(scaled(attributes_.size()));
}
void X12SegmentDocument::Append(const X12SegmentDocument& other) {
  if (&other == this) throw std::invalid_argument("A document cannot be appended to itself");
  const Segment& other_root = other.segments_[kRoot];
  if (other_root.first_child == kNone) return;
  // `other`'s node n becomes node n + segment_base here; its root is not copied.
  const auto segment_base = static_cast<std::uint32_t>(segments_.size() - 1);
  const auto attribute_base = static_cast<std::uint32_t>(attributes_.size());
  const auto text_base = static_cast<std::uint32_t>(text_.size());
  const auto moved = [segment_base](std::uint32_t node) {
    return node == kNone ? kNone : node + segment_base;
  };
  text_.append(other.text_);
  attributes_.insert(attributes_.end(), other.attributes_.begin(), other.attributes_.end());
  segments_.reserve(segments_.size() + other.segments_.size() - 1);
  for (std::size_t n = 1; n < other.segments_.size(); ++n) {
    Segment segment = other.segments_[n];
    segment.text_offset += text_base;
    segment.first_attribute += attribute_base;
    segment.first_child = moved(segment.first_child);
    segment.last_child = moved(segment.last_child);
    segment.next_sibling = moved(segment.next_sibling);
    segments_.push_back(segment);
  }
  Segment& parent = segments_[current_parent_];
  if (parent.last_child == kNone)
    parent.first_child = moved(other_root.first_child);
  else
    segments_[parent.last_child].next_sibling = moved(other_root.first_child);
  parent.last_child = moved(other_root.last_child);
  segment_count_ += other.segment_count_;
  ++revision_;
}

void X12SegmentDocument::Swap(X12SegmentDocument& other) {
  root_name_.swap(other.root_name_);
  root_attributes_.swap(other.root_attributes_);
  text_.swap(other.text_);
  segments_.swap(other.segments_);
  attributes_.swap(other.attributes_);
  std::swap(current_parent_, other.current_parent_);
  std::swap(segment_count_, other.segment_count_);
  ++revision_;
  ++other.revision_;
}

void X12SegmentDocument::Release() {
  root_name_ = "data";
  std::vector<std::pair<std::string, std::string>>().swap(root_attributes_);
  std::string().swap(text_);
  std::vector<Segment>{Segment{}}.swap(segments_);
  std::vector<Attribute>().swap(attributes_);
  current_parent_ = kRoot;
  view_.reset();
  ++revision_;
}

void X12SegmentDocument::CopyElement(Node node, pugi::xml_node into) const {
  const Segment& segment = segments_[node];
  ForEachAttribute(segment, [&](const Attribute& attribute, std::string_view value) {
    into.append_attribute(AttributeName(segment, attribute).c_str())
        .set_value(std::string(value).c_str());
  });
  for (Node child = segment.first_child; child != kNone; child = segments_[child].next_sibling)
    CopyElement(child, into.append_child(std::string(Id(segments_[child])).c_str()));
}

pugi::xml_node X12SegmentDocument::Root() const {
  if (view_revision_ != revision_) {
    view_.reset();
    pugi::xml_node root = view_.append_child(root_name_.c_str());
    for (const auto& [name, value] : root_attributes_)
      root.append_attribute(name.c_str()).set_value(value.c_str());
    CopyElement(kRoot, root);
    view_revision_ = revision_;
  }
  return view_.document_element();
}

void X12SegmentDocument::WriteX12Segments(Node node, char component_separator,
                                          SegmentTextWriter& text) const {
  for (Node child = segments_[node].first_child; child != kNone;
       child = segments_[child].next_sibling) {
    const Segment& segment = segments_[child];
    const std::string_view id = Id(segment);
    text.Room(id.size());
    text.Put(id);
    int element = 0;
    int component = 0;
    ForEachAttribute(segment, [&](const Attribute& attribute, std::string_view value) {
      const int position = attribute.position;
      const int part = attribute.component;
      if (position == 0) return;
      // Absent elements in between still take their separators.
      const int stars = position != element ? position - element : 0;
      if (stars > 0) {
        element = position;
        component = part > 0 ? 1 : 0;
      }
      const int colons = part > component ? part - component : 0;
      text.Room(static_cast<std::size_t>(stars + colons) + value.size());
      for (int star = 0; star < stars; ++star) text.Put('*');
      for (; component < part; ++component) text.Put(component_separator);
      text.Put(value);
    });
    text.Room(2);
    text.Put("~\n");
    WriteX12Segments(child, component_separator, text);
  }
}

void X12SegmentDocument::WriteX12(const Sink& sink) const {
  char component_separator = ':';
  for (Node child = segments_[kRoot].first_child; child != kNone;
       child = segments_[child].next_sibling) {
    const Segment& segment = segments_[child];
    if (Id(segment) != "ISA") continue;
    ForEachAttribute(segment, [&](const Attribute& attribute, std::string_view value) {
      if (attribute.position == 16 && attribute.component == 0 && !value.empty())
        component_separator = value.front();
    });
    break;
  }
  SegmentTextWriter text(sink);
  WriteX12Segments(kRoot, component_separator, text);
  text.Flush();
}

std::string X12SegmentDocument::X12Text() const {
  std::string text;
  text.reserve(text_.size() + attributes_.size() + segments_.size() * 4);
  WriteX12([&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace halcyra::x12utils
