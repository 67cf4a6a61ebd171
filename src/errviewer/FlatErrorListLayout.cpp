#include "errviewer/FlatErrorListLayout.h"

#include "errviewer/HtmlText.h"
#include "errviewer/ReportAttributes.h"

namespace halcyra::errviewer {
namespace {

constexpr const char* kColumnHeadings[] = {
    "FileID",     "DocumentID", "Int. Control Number", "Sender ID",  "Ref/Claim Number",
    "Error Code", "Error Name", "Error Message",       "Error Data",
};

constexpr const char* kTextColumns[] = {"DocumentID",      "IntCtrlNumber", "GroupSenderID",
                                        "ReferenceNumber", "ErrorCode",     "Name",
                                        "ErrorMessage",    "ErrorData"};

void AppendValueCell(std::string& html, std::string_view value) {
  html += "<td valign=\"top\"><font face=\"Verdana\" size=\"1\">";
  html += value.empty() ? "&nbsp;" : EscapeHtml(value);
  html += "</font></td>";
}

}  // namespace

std::string FlatErrorListHtml(const pugi::xml_node& root) {
  const pugi::xml_node first =
      root.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
  // An empty list still gets its file line, with nothing to name.
  const std::string_view file_name = first ? RequiredAttribute(first, "FileName") : "";
  const std::string_view file_date = first ? RequiredAttribute(first, "FileDate") : "";

  std::string html;
  html +=
      "<table width=\"757\" border=\"0\">\r\n"
      "<tr><td align=\"center\"><font face=\"Verdana\" size=\"3\"><b>Halcyra Health Group "
      "LLC<br>Errors Report for HIPAA Validations and Payer Business "
      "Rules</b></font></td></tr>\r\n";
  html += "<tr><td align=\"center\"><font size=\"2\"><b>File Name: " + EscapeHtml(file_name) +
          ", Date: " + EscapeHtml(file_date) + "</b></font></td></tr>\r\n";
  html += "<tr><td><table border=\"1\" cellspacing=\"2\" cellpadding=\"2\">\r\n<tr>";
  for (const char* heading : kColumnHeadings) {
    html += "<td bgcolor=\"lightsteelblue\"><font face=\"Verdana\" size=\"1\">";
    html += heading;
    html += "</font></td>";
  }
  html += "</tr>\r\n";
  for (pugi::xml_node error = root.first_child(); error; error = error.next_sibling()) {
    if (error.type() != pugi::node_element) continue;
    html += "<tr>";
    AppendValueCell(html, IntegerAttribute(error, "FileID"));
    for (const char* column : kTextColumns) {
      // ErrorCode may be absent (the stored error file allows it); it shows as empty.
      const bool optional = std::string_view(column) == "ErrorCode";
      AppendValueCell(
          html, optional ? OptionalAttribute(error, column) : RequiredAttribute(error, column));
    }
    html += "</tr>\r\n";
  }
  html += "</table></td></tr>\r\n</table><br>\r\n";
  return html;
}

}  // namespace halcyra::errviewer
