#include "errviewer/windows/QtReportWindows.h"

#include "errviewer/windows/FrmErrList.h"
#include "errviewer/windows/FrmReport.h"
#include "errviewer/windows/GuiSession.h"

namespace halcyra::errviewer::windows {

void QtReportWindows::ShowList() {
  GuiSession session;
  FrmErrList list(QApplication::activeWindow());
  list.exec();
}

void QtReportWindows::ShowReport(const std::string& page) {
  GuiSession session;
  FrmReport report(QApplication::activeWindow());
  report.ViewReport(QString::fromStdString(page));
  report.exec();
}

}  // namespace halcyra::errviewer::windows
