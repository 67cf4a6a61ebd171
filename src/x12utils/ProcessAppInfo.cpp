#include "x12utils/ProcessAppInfo.h"

#include <mutex>

namespace halcyra::x12utils {
namespace {

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

ProcessAppInfo& Names() {
  static ProcessAppInfo info;
  return info;
}

}  // namespace

ProcessAppInfo AppInfo() {
  std::lock_guard lock(Lock());
  return Names();
}

void SetProcessAppName(const std::string& value) {
  std::lock_guard lock(Lock());
  Names().AppName = value;
}

void SetProcessAppTitle(const std::string& value) {
  std::lock_guard lock(Lock());
  Names().AppTitle = value;
}

void SetProcessAppVersion(const std::string& value) {
  std::lock_guard lock(Lock());
  Names().AppVersion = value;
}

}  // namespace halcyra::x12utils
