#include "setup/installer/SystemInstaller.h"

#include <sstream>

#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "setup/installer/ChildProgram.h"
#include "setup/installer/InstallUtility.h"
#include "setup/installer/SetupFolders.h"

namespace halcyra::setup::installer {

void SystemInstaller::InstallProduct(const std::string& PackagePath) {
  const std::string source = "WindowsInstaller.InstallProduct";
  if (!platform::FileExists(PackagePath))
    platform::RaisePlatformError(platform::kFileNotFound, source, PackagePath);
  const ChildResult listing = RunChildProgram({"tar", "-tf", PackagePath});
  if (listing.status != 0)
    platform::RaisePlatformError(platform::kPackageNotInstalled, source, PackagePath);

  InstallUtility utility;
  const std::string product = ProductFolder(utility.InstallRoot());
  const ChildResult unpacked = RunChildProgram(
      {"tar", "-xf", PackagePath, "-C", product, "--no-same-owner", "--no-overwrite-dir"});
  if (unpacked.status != 0)
    platform::RaisePlatformError(platform::kPackageNotInstalled, source, PackagePath);

  std::istringstream members(listing.output);
  std::string member;
  while (std::getline(members, member)) {
    while (member.starts_with("./")) member.erase(0, 2);
    if (!member.starts_with("lib/") || !member.ends_with(".so") ||
        member.find("..") != std::string::npos)
      continue;
    const std::string library = product + member;
    const std::string name = member.substr(member.rfind('/') + 1);
    if (!InstallUtility::ProvidedIdentifiers(name).empty()) utility.RegisterFile(library);
  }
}

}  // namespace halcyra::setup::installer
