#include "errviewer/mReportHtml.h"

#include "errviewer/FileReportLayout.h"
#include "errviewer/FlatErrorListLayout.h"
#include "errviewer/HtmlText.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/ReportXmlFile.h"
#include "platform/AutomationError.h"

namespace halcyra::errviewer::mReportHtml {
namespace {

std::string RenderRoot(const pugi::xml_node& root) {
  if (std::string_view(root.name()) == "FileReport") return GetFileReport(root.child("FileInfo"));
  return errviewer::FlatErrorListHtml(root);
}

// Declarations of the style sheet: the border set, the grey text set, a background.
constexpr const char* kBorderSet[] = {"border-left-width: 1px;",    "border-left-style: solid;",
                                      "border-right-style: solid;", "border-right-width: 1px;",
                                      "border-top-width: 1px;",     "border-top-style: solid;",
                                      "border-bottom-width: 1px;",  "border-bottom-style: solid;"};
constexpr const char* kGreyTextSet[] = {"border-color='#808080';", "font-family='verdana';",
                                        "font-size='7.5pt';"};

}  // namespace

std::string RenderReport(const pugi::xml_node& Source) {
  // Work on a copy of its own, as if the node's text had been parsed again.
  pugi::xml_document copy;
  if (Source.type() == pugi::node_document) {
    for (pugi::xml_node child : Source.children()) copy.append_copy(child);
  } else if (Source) {
    copy.append_copy(Source);
  }
  const pugi::xml_node root = copy.document_element();
  if (!root) return {};
  return RenderRoot(root);
}

std::string RenderReport(const std::string& Source) {
  pugi::xml_document document;
  if (!errviewer::LoadReportXml(Source, document)) return {};
  return RenderRoot(document.document_element());
}

std::string GetFileReport(const pugi::xml_node& FileInfo) {
  errviewer::FileReportLayout layout;
  try {
    return layout.Write(FileInfo);
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(
        error.number(), error.source(),
        "GetFileReport: " + error.description() + ", line: " + std::to_string(layout.Step()));
  }
}

std::string ReportHead() {
  const std::string folder = errviewer::ErrorReportFolder();
  std::string head = "<HEAD>\r\n<STYLE type='text/css'>\r\n";
  head += "\t.Text1 {font-family='verdana'; font-size='7.5pt'}\r\n";
  struct Rule {
    const char* name;
    bool border_set;
    bool grey_text;
    std::initializer_list<const char*> declarations;
    const char* background;  // nullptr: none
  };
  const Rule rules[] = {
      {"IntTitle", true, true, {}, "qvp_l1.gif"},
      {"GrpTitle", true, true, {}, "qvp_l22.gif"},
      {"TranTitle", true, true, {}, "qvp_l3.gif"},
      {"RecTitle", true, true, {}, "qvp_l1.gif"},
      {"ItemTitle", true, true, {}, "qvp_l22.gif"},
      {"ErrorTitle", true, true, {}, "qvp_l4.gif"},
      {"ErrorText",
       true,
       false,
       {"border-color='#808080';", "font-family='arial';", "font-size='7.5pt';",
        "vertical-align='top'"},
       nullptr},
      {"ItemDetailTitle",
       false,
       false,
       {"font-family='verdana';", "font-size='7.5pt';"},
       "qvp_l.gif"},
      {"RowDetailText", false, false, {"font-family='arial';", "font-size='7.5pt';"}, "qvp_l.gif"},
      {"RowText",
       true,
       false,
       {"border-color='#808080';", "font-family='arial';", "font-size='7.5pt';"},
       "qvp_l.gif"},
  };
  auto line = [&head](std::string_view declaration) {
    head += "\t\t";
    head += declaration;
    head += "\r\n";
  };
  for (const Rule& rule : rules) {
    head += std::string("\t.") + rule.name + " {\r\n";
    if (rule.border_set)
      for (const char* declaration : kBorderSet) line(declaration);
    if (rule.grey_text)
      for (const char* declaration : kGreyTextSet) line(declaration);
    for (const char* declaration : rule.declarations) line(declaration);
    if (rule.background)
      line("background-image:url(" + errviewer::FileUrl(folder + rule.background) + ")");
    head += "\t}\r\n";
  }
  head += "</STYLE>\r\n</HEAD>\r\n";
  return head;
}

}  // namespace halcyra::errviewer::mReportHtml
