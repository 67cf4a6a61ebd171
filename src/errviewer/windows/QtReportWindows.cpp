/*
 * Each call keeps a GuiSession for its length, builds a new window parented to the active window,
 * and runs it modally. The window is destroyed when exec returns and the call's scope ends.
 */
#include "errviewer/windows/QtReportWindows.h"

#include "errviewer/ReportAttributes.h"
#include "errviewer/windows/FrmErrList.h"
#include "errviewer/windows/FrmReport.h"
#include "gui/GuiSession.h"

namespace halcyra::errviewer::windows {

void QtReportWindows::ShowList() {
  const gui::GuiSession session(kErrViewerSource);
  FrmErrList list(QApplication::activeWindow());
  list.exec();
}

void QtReportWindows::ShowReport(const std::string& page) {
  const gui::GuiSession session(kErrViewerSource);
  FrmReport report(QApplication::activeWindow());
  report.ViewReport(QString::fromStdString(page));
  report.exec();
}

}  // namespace halcyra::errviewer::windows
