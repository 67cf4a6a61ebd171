#pragma once

#include <string>
#include <vector>

// The report page ErrRep.htm of the error report folder: the page the report window
// shows, rewritten each time a page is produced. Free functions; the page is replaced
// atomically, so a reader sees the old page or the new one, never a part.
namespace halcyra::errviewer {

inline constexpr const char* kReportPageName = "ErrRep.htm";

// Full path of the page in the error report folder.
std::string ReportPagePath();

// Writes ReportHead() followed by the body as the page (PageFileBytes: Windows-1252
// and declared so), private to the installation, creating the folder and its images
// when missing. Returns the page's path. File errors raise the platform's file errors.
std::string WriteReportPage(const std::string& body);

// The body for several stored reports, in order, with a page break between two
// reports. A report that cannot be loaded contributes nothing (no break either); one
// that loads but cannot be rendered contributes a line that says so and why.
std::string StoredReportsBody(const std::vector<std::string>& stored_reports);

}  // namespace halcyra::errviewer
