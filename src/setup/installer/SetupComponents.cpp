#include "platform/ComponentRegistry.h"
#include "setup/InstallUtility.h"
#include "setup/ReportRuntime.h"
#include "setup/SetupFolders.h"
#include "setup/SystemInstaller.h"

namespace halcyra::setup {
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
}  // namespace halcyra::setup

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::setup::InstallUtility>();
    halcyra::platform::RegisterLibraryClass<halcyra::setup::SystemInstaller>();
    halcyra::platform::RegisterLibraryClass(halcyra::setup::ReportRuntime::kProgId,
                                            &halcyra::setup::CreateReportRuntime);)
