/*
 * Checks HasDisplay, which decides from QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY whether a
 * window can be shown. The table fixes the rule: with no platform named, either display variable
 * is enough. Offscreen, minimal, vnc and linuxfb need neither variable. xcb needs DISPLAY and
 * wayland needs WAYLAND_DISPLAY, and options after a colon do not change this. In a semicolon
 * list, one platform that can start is enough. The second test reads the same three values from
 * the process environment.
 */
#include "platform/Display.h"

#include <gtest/gtest.h>

#include "ScopedEnv.h"

using halcyra::platform::DisplayEnvironment;
using halcyra::platform::HasDisplay;

namespace {

struct DisplayCase {
  const char* qt_platform;
  const char* x11_display;
  const char* wayland_display;
  bool expected;
};

// For example, "wayland;xcb" with DISPLAY=:0 is true because xcb can start, while "wayland" with
// only DISPLAY set is false. A lone ";" behaves like no platform.
TEST(Display, OneRuleForEveryWindow) {
  const DisplayCase cases[] = {
      // No platform named: either display server will do.
      {"", "", "", false},
      {"", ":0", "", true},
      {"", "", "wayland-0", true},
      {";", "", "", false},
      {";", ":0", "", true},
      // Platforms that need no display server.
      {"offscreen", "", "", true},
      {"minimal", "", "", true},
      {"vnc:size=800x600", "", "", true},
      {"linuxfb", "", "", true},
      // Platforms that connect to one.
      {"xcb", "", "", false},
      {"xcb", "", "wayland-0", false},
      {"xcb", ":0", "", true},
      {"xcb:nograb", ":0", "", true},
      {"wayland", ":0", "", false},
      {"wayland", "", "wayland-0", true},
      {"wayland-egl", "", "", false},
      // A list: any platform that can start.
      {"wayland;xcb", ":0", "", true},
      {"wayland;xcb", "", "", false},
      {"xcb;offscreen", "", "", true},
  };
  for (const DisplayCase& c : cases) {
    EXPECT_EQ(HasDisplay(DisplayEnvironment{c.qt_platform, c.x11_display, c.wayland_display}),
              c.expected)
        << "QT_QPA_PLATFORM='" << c.qt_platform << "' DISPLAY='" << c.x11_display
        << "' WAYLAND_DISPLAY='" << c.wayland_display << "'";
  }
}

TEST(Display, ReadsThisProcessEnvironment) {
  ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
  // A nullopt value unsets DISPLAY, and Current reports the unset variable as an empty string.
  ScopedEnv x11("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-1");
  const DisplayEnvironment current = DisplayEnvironment::Current();
  EXPECT_EQ(current.qt_platform, "xcb");
  EXPECT_EQ(current.x11_display, "");
  EXPECT_EQ(current.wayland_display, "wayland-1");
  EXPECT_FALSE(HasDisplay());
  // A later ScopedEnv on the same variable overrides the first. The no-argument HasDisplay reads
  // the environment again, so its answer follows the change.
  ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  EXPECT_TRUE(HasDisplay());
}

}  // namespace
