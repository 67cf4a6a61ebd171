#pragma once

#include <string>
#include <string_view>

// Text placed into the report pages. Free functions without state; safe from any thread.
namespace halcyra::errviewer {

// The text with &, <, >, " and ' written as character references, so that report
// values always show as text and never become markup or script.
std::string EscapeHtml(std::string_view text);

// A file:// address for an absolute path, every byte outside the unreserved set and
// "/" percent-encoded, so a folder with blanks or parentheses still works in url().
std::string FileUrl(std::string_view absolute_path);

}  // namespace halcyra::errviewer
