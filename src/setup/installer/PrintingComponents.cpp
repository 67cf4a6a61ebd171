#include "setup/installer/PrintingComponents.h"

#include "platform/AutomationError.h"
#include "platform/ComponentRegistry.h"
#include "platform/FileIo.h"
#include "setup/installer/ReportRuntime.h"
#include "setup/installer/SystemInstaller.h"

namespace halcyra::setup::installer {
namespace {

bool RuntimePresent() {
  try {
    platform::CreateObject(ReportRuntime::kProgId);
    return true;
  } catch (const platform::AutomationError&) {
    return false;
  }
}

}  // namespace

void InstallPrintingComponents(const std::string& service_pack_folder) {
  const std::string package = service_pack_folder + "/" + kPrintingPackage;
  if (!platform::FileExists(package)) return;
  if (RuntimePresent()) return;
  try {
    platform::CreateObjectAs<SystemInstaller>(SystemInstaller::kProgId)->InstallProduct(package);
    if (RuntimePresent()) return;
    platform::RaisePlatformError(platform::kPrintingComponentsMissing, "Install");
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(error.number(),
                                    error.source() + ", Installing Halcyra Printing Components",
                                    error.description());
  }
}

}  // namespace halcyra::setup::installer
