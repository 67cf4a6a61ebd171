#pragma once

#include <pugixml.hpp>

#include <string>

namespace halcyra::platform {

// XML files kept scrambled on disk (settings, document settings, server list):
// the XML text in Windows-1252, reversed and complemented byte by byte.

// The XML text as it is scrambled: no declaration, no indentation, empty elements
// written as start and end tag.
std::string ScrambledXmlText(const pugi::xml_node& document);

// Reads and unscrambles a file; file errors reach the caller. Returns false when the
// text is not XML (the document is then empty).
bool LoadScrambledXml(const std::string& path, pugi::xml_document& document);

// Scrambles and writes atomically, so the file is never left half-written or plain.
void SaveScrambledXml(const std::string& path, const pugi::xml_node& document,
                      unsigned mode = 0644);

}  // namespace halcyra::platform
