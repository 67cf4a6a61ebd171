#pragma once

#include <pugixml.hpp>

#include <string>

// The tab-separated error file: a header line, then one line per error with the
// columns FileName, FileDate, FileID, DocumentID, IntCtrlNumber, GroupSenderID,
// ReferenceNumber, ErrorCode, Name, ErrorMessage, ErrorData. Free functions; safe
// from any thread.
namespace halcyra::errviewer {

// The file's text (UTF-8, lines ended by CR LF) for a report:
// - a FileReport element: every Error element inside it, in document order. Its
//   errors carry no file columns of their own, so an error without FileName,
//   FileDate, FileID, IntCtrlNumber or GroupSenderID takes them from the report
//   (FileInfo's OrigFileName, OrigFileDate and FileID, the enclosing Interchange's
//   ControlNumber and Group's SenderID); other missing columns are empty.
// - any other element: its Error children, every column but ErrorCode required
//   (a missing one raises kObjectNotSet).
// Tabs and line breaks inside values become blanks, so every error stays one line.
std::string ErrorTextFileContent(const pugi::xml_node& report);

// Creates or replaces the file with that text in Windows-1252, atomically.
void WriteErrorTextFile(const std::string& path, const pugi::xml_node& report);

}  // namespace halcyra::errviewer
