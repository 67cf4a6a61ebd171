#include "platform/Display.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/OsServices.h"

namespace halcyra::platform {
namespace {

// The platform names of a QT_QPA_PLATFORM value, without their options.
std::vector<std::string_view> PlatformNames(std::string_view value) {
  std::vector<std::string_view> names;
  while (!value.empty()) {
    const std::string_view entry = value.substr(0, value.find(';'));
    value.remove_prefix(std::min(value.size(), entry.size() + 1));
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool PlatformCanStart(std::string_view name, const DisplayEnvironment& environment) {
  if (name == "xcb") return !environment.x11_display.empty();
  if (name.starts_with("wayland")) return !environment.wayland_display.empty();
  return true;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::Current() {
  return {GetEnvironment("QT_QPA_PLATFORM"), GetEnvironment("DISPLAY"),
          GetEnvironment("WAYLAND_DISPLAY")};
}

bool HasDisplay(const DisplayEnvironment& environment) {
  const std::vector<std::string_view> names = PlatformNames(environment.qt_platform);
  if (names.empty())
    return !environment.x11_display.empty() || !environment.wayland_display.empty();
  for (std::string_view name : names)
    if (PlatformCanStart(name, environment)) return true;
  return false;
}

bool HasDisplay() {
  return HasDisplay(DisplayEnvironment::Current());
}

}  // namespace halcyra::platform
