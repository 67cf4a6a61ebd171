#pragma once

#include "errviewer/ReportWindows.h"

namespace halcyra::errviewer::windows {

// ReportWindows with Qt Widgets: each call shows a new window modally (inside a
// gui::GuiSession) and releases it when it closes. GUI thread only.
class QtReportWindows : public ReportWindows {
 public:
  void ShowList() override;
  void ShowReport(const std::string& page) override;
};

}  // namespace halcyra::errviewer::windows
