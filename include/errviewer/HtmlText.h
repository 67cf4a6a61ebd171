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

// The page with its character set (and, when given, its base address) declared first
// thing in its head, or at its start when it has no head: a browser then reads its
// letters as written, whatever else the page holds. `charset` is "windows-1252" or
// "utf-8".
std::string DeclarePage(std::string_view page, std::string_view charset,
                        std::string_view base_url = {});

// The bytes of a page file for a browser: Windows-1252, characters outside it as
// character references, declared as such (DeclarePage).
std::string PageFileBytes(std::string_view page, std::string_view base_url = {});

}  // namespace halcyra::errviewer
