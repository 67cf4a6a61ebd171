#pragma once

#include <pugixml.hpp>

#include <string>

#include "X12Value.h"

namespace halcyra {

// The XML form of one interchange: one element per X12 segment, one attribute per
// element or component ("NM103", "CLM05_01"). HL elements nest the segments that
// follow them.
class X12SegmentDocument {
 public:
  // Replaces the document by a new one holding only the root `data` element.
  void Create(const std::string& UserName, const std::string& AppName,
              const std::string& AppVersion, const std::string& OSVersion);

  // Appends a segment element to CurrentParent (an HL becomes CurrentParent).
  pugi::xml_node WriteSegment(const std::string& SegmentID, const X12Values& Values);

  // Removes up to ComponentCount - 1 trailing attributes that are blank.
  static void TrimComposite(pugi::xml_node Element, int ComponentCount);

  // Root renamed DATA, every attribute value in upper case.
  void Finish();

  // The document's XML text.
  std::string Xml() const;

  pugi::xml_node Root() const { return document_.document_element(); }
  pugi::xml_node CurrentParent() const { return current_parent_; }
  void SetCurrentParent(pugi::xml_node parent) { current_parent_ = parent; }
  void ResetCurrentParent() { current_parent_ = Root(); }
  long SegmentCount() const { return segment_count_; }
  void SetSegmentCount(long count) { segment_count_ = count; }

 private:
  pugi::xml_document document_;
  pugi::xml_node current_parent_;
  long segment_count_ = 0;
};

}  // namespace halcyra
