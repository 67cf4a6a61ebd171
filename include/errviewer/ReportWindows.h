#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::errviewer {

// The two report windows: the list of stored reports and the report page window.
// They live in the window library QvlClteErrViewerWindows, which the registry loads
// the first time CErrViewer needs a window, so that the store and the rendering need
// no window toolkit.
//
// Both calls are modal: they return when the user closes the window. Call them from
// the thread that runs (or may start) the process's window toolkit; a process with
// no display raises kNoDisplay instead of showing anything.
class ReportWindows : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlClteErrViewer.ReportWindows";

  // The list window "Submitted Files Reports" over the index of the error report folder.
  virtual void ShowList() = 0;
  // The report window "Submitted File Report" showing the page at this path.
  virtual void ShowReport(const std::string& page) = 0;
};

}  // namespace halcyra::errviewer
