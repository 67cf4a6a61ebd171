#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

// The error report as an HTML page: the file report layout (a FileReport document)
// and the flat error list layout (any other root whose children are errors).
//
// The functions keep no state and may run on any thread. Every value taken from a
// report is written as escaped text.
namespace halcyra::errviewer::mReportHtml {

// Written between two reports shown on one page.
inline constexpr std::string_view kPageBreak = "<br clear=all style='page-break-before:always'>";

// The HTML body for a report given as a node (an element, or a document holding one).
// "" when the node is empty. Chooses the file report layout when the root is
// FileReport, the flat error list otherwise. Rendering errors (a missing required
// element or attribute, a number that is not one) raise automation errors.
std::string RenderReport(const pugi::xml_node& Source);

// The same for a report file; "" when the file cannot be loaded or parsed.
std::string RenderReport(const std::string& Source);

// The file report layout for one FileInfo element. When the element still sits in
// its FileReport, the report's FileSummaryInfo is shown too. Errors are raised with
// the description "GetFileReport: " + description + ", line: " + step.
std::string GetFileReport(const pugi::xml_node& FileInfo);

// The page head with the style sheet, whose backgrounds point into the error report
// folder of this installation.
std::string ReportHead();

}  // namespace halcyra::errviewer::mReportHtml
