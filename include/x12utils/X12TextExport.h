#pragma once

#include <pugixml.hpp>

#include <string>

#include "x12utils/X12SegmentDocument.h"

// X12 text from a segment document: elements separated by "*", components by the
// ISA16 value, each segment ended by "~" and a line break.
namespace halcyra::x12utils {

// The segments under the root, in document order (an HL's children after the HL).
std::string X12TextFromDocument(pugi::xml_node root);
std::string X12TextFromDocument(const X12SegmentDocument& document);
// The same from the document's XML text (as stored in the outbox or posted); raises
// a type mismatch (13) when the text is not a segment document.
std::string X12TextFromXml(const std::string& xml);

}  // namespace halcyra::x12utils
