#include "setup/installer/ReportRuntime.h"

#include <dlfcn.h>

#include <fstream>

#include "platform/FileIo.h"
#include "setup/installer/InstallUtility.h"

namespace halcyra::setup::installer {
namespace {

constexpr const char* kPrintSupportLibrary = "libQt6PrintSupport.so.6";

bool Registered(const std::string& registry, const std::string& progid,
                const std::string& library) {
  std::ifstream file(registry);
  std::string line;
  while (std::getline(file, line))
    if (line == progid + "\t" + library) return true;
  return false;
}

}  // namespace

std::string ReportRuntime::MissingReason(const std::string& library_folder) {
  std::string folder = library_folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  const std::string library = folder + kReportWindowsLibrary;
  if (!IsSharedObject(library)) return "no report windows library in " + folder;
  if (!Registered(folder + "components.reg", kReportWindowsProgId, library))
    return "the report windows library is not registered";
  // Loaded libraries stay for the life of the process: the windows would load it anyway.
  const std::string own_copy = folder + kPrintSupportLibrary;
  const std::string print_support =
      platform::FileExists(own_copy) ? own_copy : std::string(kPrintSupportLibrary);
  if (!dlopen(print_support.c_str(), RTLD_LAZY | RTLD_GLOBAL)) return dlerror();
  return {};
}

}  // namespace halcyra::setup::installer
