#pragma once

#include <string>

namespace halcyra::platform {

// What tells whether this process can show a window: the Qt platform it is told to use
// (QT_QPA_PLATFORM, possibly a ';' list with ':' options) and the display servers it
// can reach (DISPLAY, WAYLAND_DISPLAY). A plain value; "" is unset.
struct DisplayEnvironment {
  std::string qt_platform;
  std::string x11_display;
  std::string wayland_display;

  // This process's environment, as it is now.
  static DisplayEnvironment Current();
};

// The one rule for "is there a display": a named Qt platform that needs no display
// server (offscreen, minimal, vnc, linuxfb, ...) is enough; xcb needs DISPLAY and
// wayland needs WAYLAND_DISPLAY; with no platform named, either display server does.
// Every window, the window server and the front end decide by it, so a process
// never starts Qt where Qt would end it for want of a display. Pure; thread-safe.
bool HasDisplay(const DisplayEnvironment& environment);

// HasDisplay of this process's environment. Reads the environment: call it where
// nothing changes the environment at the same time.
bool HasDisplay();

}  // namespace halcyra::platform
