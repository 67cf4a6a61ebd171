// The classes this library registers for creation by programmatic identifier.
#include "errviewer/windows/QtReportWindows.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass(halcyra::errviewer::ReportWindows::kProgId, [] {
      return std::make_shared<halcyra::errviewer::windows::QtReportWindows>();
    });)
