#pragma once

#include <pugixml.hpp>

#include <string>

// XML files of the error report folder: the index and the stored reports.
namespace halcyra::errviewer {

// Loads the file. False (document emptied) when it is missing, unreadable, not XML
// or has no root element. UTF-8 and UTF-16 files load as they are; a file that
// declares windows-1252 is decoded first.
bool LoadReportXml(const std::string& path, pugi::xml_document& document);

// Writes the node (a document, or an element as the root of a new file) as UTF-8
// with a declaration, through a temporary file renamed over the target, so a crash
// leaves either the old file or the new one.
void SaveReportXml(const std::string& path, const pugi::xml_node& node);

}  // namespace halcyra::errviewer
