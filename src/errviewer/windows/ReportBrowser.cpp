#include "errviewer/windows/ReportBrowser.h"

#include "errviewer/mReportHtml.h"
#include "platform/AutomationError.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"

namespace halcyra::errviewer::windows {

ReportBrowser::ReportBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Whole words, as a browser wraps them: a column too narrow for a value or a heading
  // grows (its width is the least it gets) instead of breaking it mid-word.
  setWordWrapMode(QTextOption::WordWrap);
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

QString ReportBrowser::PageForQt(const std::string& page_bytes) {
  std::string text = platform::DecodeCp1252(page_bytes);
  // Report values are escaped when the page is written, so this text only ever
  // stands for a break between reports.
  const std::string_view from = mReportHtml::kPageBreak;
  const std::string_view to = kQtPageBreak;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  // A browser takes a table's height as the least it may have; Qt's rich text as the
  // height it has, so rows beyond it would be drawn over by what follows.
  static constexpr std::string_view kTable = "<table", kHeight = " height=\"";
  for (std::size_t at = text.find(kTable); at != std::string::npos;
       at = text.find(kTable, at + 1)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    const std::size_t found = std::string_view(text).substr(at, end - at).find(kHeight);
    if (found == std::string_view::npos) continue;
    const std::size_t close = text.find('"', at + found + kHeight.size());
    if (close < end) text.erase(at + found, close + 1 - (at + found));
  }
  return QString::fromStdString(text);
}

QVariant ReportBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
    try {
      return PageForQt(platform::ReadFileBytes(name.toLocalFile().toStdString()));
    } catch (const platform::AutomationError&) {
      // A page that cannot be read shows as an empty page.
      return QString();
    }
  }
  return QTextBrowser::loadResource(type, name);
}

}  // namespace halcyra::errviewer::windows
