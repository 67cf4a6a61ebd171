#include "platform/ProgramFolder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace halcyra::platform {

std::string PlatformLibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PlatformLibraryFolder), &info) == 0 || !info.dli_fname)
    return std::filesystem::current_path().string();
  return std::filesystem::absolute(info.dli_fname).parent_path().string();
}

std::string ComponentFolder() {
  const char* home = std::getenv("HALCYRA_HOME");
  if (home && *home) {
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  return PlatformLibraryFolder();
}

}  // namespace halcyra::platform
