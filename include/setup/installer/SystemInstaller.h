#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::setup::installer {

// The system's package installer, for the packages a service pack ships: a package
// is a tar archive of files laid out as in an installation (lib/..., bin/...). It is
// unpacked into the product folder of the default install root, and each component
// library it brings is registered there. Members with absolute names or ".." are
// refused by tar. Not thread-safe.
class SystemInstaller : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "WindowsInstaller.Installer";

  // Raises kPackageNotInstalled when the package cannot be listed or unpacked, and
  // the installation utility's errors for a library that cannot be registered.
  void InstallProduct(const std::string& PackagePath);
};

}  // namespace halcyra::setup::installer
