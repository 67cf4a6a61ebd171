#pragma once

#include <string>

namespace halcyra::x12utils {

// Names the claims application gives the transmission object. They are shared by
// every transmission object of the process and written into each segment document.
struct ProcessAppInfo {
  std::string AppName;
  std::string AppTitle;
  std::string AppVersion;
};

ProcessAppInfo& AppInfo();

}  // namespace halcyra::x12utils
