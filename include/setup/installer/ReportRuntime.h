#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::setup::installer {

// The report runtime the claims are printed with: the report windows component and
// Qt's printing support. The object has nothing to do; creating it is the test that
// the runtime is installed. Creation raises error 429 unless the installation's
// library folder (of the default install root) holds the report windows library,
// registered in its components.reg, and Qt PrintSupport loads (from that folder when
// it has a copy, else from the system). Thread-safe.
class ReportRuntime : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "CrystalRuntime.Report";

  // The reason the runtime is missing from the library folder, or "" when present.
  static std::string MissingReason(const std::string& library_folder);
};

// The report windows library, as the installation's library folder holds it.
inline constexpr const char* kReportWindowsLibrary = "libQvlClteErrViewerWindows.so";
inline constexpr const char* kReportWindowsProgId = "QvlClteErrViewer.ReportWindows";

}  // namespace halcyra::setup::installer
