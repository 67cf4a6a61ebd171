#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "x12utils/X12Value.h"

namespace halcyra::x12utils {

class SegmentTextWriter;

// The XML form of one interchange: one element per X12 segment, one attribute per
// element or component ("NM103", "CLM05_01"). HL elements nest the segments that
// follow them.
//
// An interchange of ten thousand claims has some million attributes, so the
// segments are kept compactly (all text in one buffer, attribute names made from
// the segment ID and position when written out) and the XML text is written
// directly; a pugixml view is built only when Root() asks for one. The texts are
// written in pieces to a sink, so a large interchange's text never has to exist whole
// (WriteXml straight into the outbox row, WriteX12 to standard output).
class X12SegmentDocument {
 public:
  // Receives a text in order, a piece at a time (pieces of up to some 64 KB).
  using Sink = std::function<void(std::string_view piece)>;

  // A segment of this document (the root is kRoot).
  using Node = std::uint32_t;
  static constexpr Node kRoot = 0;

  // Replaces the document by a new one holding only the root `data` element.
  void Create(const std::string& UserName, const std::string& AppName,
              const std::string& AppVersion, const std::string& OSVersion);

  // Appends a segment element to CurrentParent (an HL becomes CurrentParent).
  Node WriteSegment(const std::string& SegmentID, const X12Values& Values);

  // Removes up to ComponentCount - 1 trailing attributes that are blank.
  void TrimComposite(Node Element, int ComponentCount);

  // Root renamed DATA, every attribute value in upper case.
  void Finish();

  // The document's XML text.
  std::string Xml() const;
  // The same text in pieces, and its exact size in bytes, known before it is written.
  void WriteXml(const Sink& sink) const;
  std::size_t XmlSize() const;

  // The document as X12 text, as X12TextFromDocument writes it from Root(), without
  // making the pugixml copy; and the same in pieces.
  std::string X12Text() const;
  void WriteX12(const Sink& sink) const;

  // The value of element `position` (1..) of the last segment with ID `id` directly
  // under the root ("GE", 1 -> GE01), or "" when there is none.
  std::string SegmentValue(std::string_view id, int position) const;

  // Makes room for `times` the segments, attributes and text held now, so a large
  // interchange grows in place: growing by doubling holds the old and the new copy at
  // once. Room never written to takes no memory.
  void ReserveFor(double times);

  // Appends a copy of `other`'s top-level segments (and the segments they hold) under
  // CurrentParent, as if they had been written here: a document built in parts, each
  // part on a thread of its own, ends up as the one document built in one go.
  void Append(const X12SegmentDocument& other);

  // Exchanges the two documents' contents without copying them.
  void Swap(X12SegmentDocument& other);

  // Gives the document's memory back (Create keeps it for the next interchange);
  // the document is then empty, as if newly made.
  void Release();

  // A read-only pugixml copy of the document, made again after every change.
  pugi::xml_node Root() const;
  Node CurrentParent() const { return current_parent_; }
  void SetCurrentParent(Node parent) { current_parent_ = parent; }
  void ResetCurrentParent() { current_parent_ = kRoot; }
  long SegmentCount() const { return segment_count_; }
  void SetSegmentCount(long count) { segment_count_ = count; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // A segment attribute: its name is the segment ID, the position in two digits and,
  // for a component, "_" and the component in two digits. Kept small, as there are
  // some hundred per claim: position and component only as far as their two digits,
  // and no place of its own: a segment's values lie one after the other in `text_`.
  struct Attribute {
    std::uint32_t size = 0;
    std::uint8_t position = 0;   // 0-99
    std::uint8_t component = 0;  // 0 for none, else 1-100
    bool plain = true;           // nothing to escape
    bool ascii = true;
  };
  // Its ID is the value of its first attribute ("NM100"), kept once; its values start
  // at text_offset.
  struct Segment {
    std::uint32_t text_offset = 0;
    std::uint32_t first_attribute = 0;
    std::uint32_t attribute_count = 0;
    std::uint32_t first_child = kNone;
    std::uint32_t last_child = kNone;
    std::uint32_t next_sibling = kNone;
  };

  // Calls visit(attribute, value) for each of the segment's attributes in order.
  template <typename Visit>
  void ForEachAttribute(const Segment& segment, Visit&& visit) const {
    std::size_t offset = segment.text_offset;
    for (std::uint32_t i = 0; i < segment.attribute_count; ++i) {
      const Attribute& attribute = attributes_[segment.first_attribute + i];
      visit(attribute, std::string_view(text_.data() + offset, attribute.size));
      offset += attribute.size;
    }
  }
  std::size_t LastValueOffset(const Segment& segment) const;
  std::string_view Id(const Segment& segment) const {
    return segment.attribute_count > 0 ? std::string_view(text_.data() + segment.text_offset,
                                                          attributes_[segment.first_attribute].size)
                                       : std::string_view();
  }
  std::string AttributeName(const Segment& segment, const Attribute& attribute) const;
  void RemoveLastAttribute(Segment& segment);
  bool UpperCaseValues();
  void UpperCaseValuesAnew();
  void WriteElement(Node node, SegmentTextWriter& text) const;
  void CopyElement(Node node, pugi::xml_node into) const;
  void WriteX12Segments(Node node, char component_separator, SegmentTextWriter& text) const;

  std::string root_name_ = "data";
  std::vector<std::pair<std::string, std::string>> root_attributes_;
  std::string text_;  // segment IDs and attribute values
  std::vector<Segment> segments_{Segment{}};
  std::vector<Attribute> attributes_;
  Node current_parent_ = kRoot;
  long segment_count_ = 0;

  // Root()'s copy and the change it reflects.
  std::uint64_t revision_ = 0;
  mutable std::uint64_t view_revision_ = UINT64_MAX;
  mutable pugi::xml_document view_;
};

}  // namespace halcyra::x12utils
