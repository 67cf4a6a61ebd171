#pragma once

#include <string>

namespace halcyra::setup::installer {

// The printing-components package a service pack may ship beside its installer.
inline constexpr const char* kPrintingPackage = "MedoraReportsInstall.msi";

// Makes sure the report runtime is installed (CrystalRuntime.Report can be created),
// installing the package from the service pack folder when it is shipped and the
// runtime is missing. Nothing happens without the package. Raises the package's
// errors, and kPrintingComponentsMissing when the runtime is still missing
// afterwards, with ", Installing Halcyra Printing Components" added to the source.
void InstallPrintingComponents(const std::string& service_pack_folder);

}  // namespace halcyra::setup::installer
