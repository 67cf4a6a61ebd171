#pragma once

#include <QTextBrowser>

namespace halcyra::errviewer::windows {

// The report window's browser: a QTextBrowser that loads the report page from its
// file. The page is Windows-1252 text; its page breaks are written as a line break
// with a page-break style, which Qt's rich text ignores on a line break, so they are
// given to Qt as an empty paragraph with the same style; Qt would also take a table's
// height as fixed, so the heights of tables are left out. Lines wrap between words
// only, as in a browser. Links are not followed.
class ReportBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  // The form Qt's rich text honours for a page break.
  static constexpr const char* kQtPageBreak = "<p style='page-break-before:always'></p>";

  explicit ReportBrowser(QWidget* parent = nullptr);

  QVariant loadResource(int type, const QUrl& name) override;

  // The page's text as the browser shows it.
  static QString PageForQt(const std::string& page_bytes);
};

}  // namespace halcyra::errviewer::windows
