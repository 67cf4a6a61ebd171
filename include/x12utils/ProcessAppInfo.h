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

// The process-wide names, copied whole under a lock: safe to call from any thread,
// also while another thread sets them.
ProcessAppInfo AppInfo();
void SetProcessAppName(const std::string& value);
void SetProcessAppTitle(const std::string& value);
void SetProcessAppVersion(const std::string& value);

}  // namespace halcyra::x12utils
