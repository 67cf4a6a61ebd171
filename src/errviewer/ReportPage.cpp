#include "errviewer/ReportPage.h"

#include "errviewer/HtmlText.h"
#include "errviewer/NotifIndex.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/mReportHtml.h"
#include "platform/AutomationError.h"
#include "platform/PrivateFiles.h"

namespace halcyra::errviewer {

std::string ReportPagePath() {
  return ErrorReportFolder() + kReportPageName;
}

std::string WriteReportPage(const std::string& body) {
  EnsureErrorReportFolder();
  const std::string path = ReportPagePath();
  platform::WritePrivateFile(path, PageFileBytes(mReportHtml::ReportHead() + body));
  return path;
}

std::string StoredReportsBody(const std::vector<std::string>& stored_reports) {
  std::string body;
  bool first = true;
  for (const std::string& path : stored_reports) {
    pugi::xml_document report;
    if (!LoadStoredReport(path, report)) continue;
    std::string html;
    try {
      html = mReportHtml::RenderReport(report);
    } catch (const platform::AutomationError& error) {
      // One broken report must not hide the others the user picked.
      html = "<p><b>This report cannot be shown: " + EscapeHtml(error.description()) + "</b></p>";
    }
    if (!first) body += mReportHtml::kPageBreak;
    body += html;
    first = false;
  }
  return body;
}

}  // namespace halcyra::errviewer
