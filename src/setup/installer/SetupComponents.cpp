#include "platform/ComponentRegistry.h"
#include "setup/installer/InstallUtility.h"
#include "setup/installer/ReportRuntime.h"
#include "setup/installer/SetupFolders.h"
#include "setup/installer/SystemInstaller.h"

namespace halcyra::setup::installer {
namespace {

// The runtime is there when the object can be made: creation itself is the test.
std::shared_ptr<platform::AutomationObject> CreateReportRuntime() {
  const std::string missing =
      ReportRuntime::MissingReason(ProductFolder(DefaultInstallRoot()) + "lib/");
  if (!missing.empty())
    platform::RaisePlatformError(platform::kCannotCreateObject, "CreateObject",
                                 std::string(ReportRuntime::kProgId) + " (" + missing + ")");
  return std::make_shared<ReportRuntime>();
}

}  // namespace
}  // namespace halcyra::setup::installer

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::setup::installer::InstallUtility>();
    halcyra::platform::RegisterLibraryClass<halcyra::setup::installer::SystemInstaller>();
    halcyra::platform::RegisterLibraryClass(halcyra::setup::installer::ReportRuntime::kProgId,
                                            &halcyra::setup::installer::CreateReportRuntime);)
