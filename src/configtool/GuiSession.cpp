/*
 * Makes sure a widget-capable QApplication exists for as long as the session lives. An existing
 * application is reused, but only if it can show widgets. With no application yet, it first checks
 * for a display, then makes its own, which the unique_ptr destroys with the session.
 */
#include "configtool/GuiSession.h"

#include "platform/AutomationError.h"
#include "platform/OsServices.h"

namespace halcyra::configtool {
namespace {

constexpr const char* kSource = "QvlClteConfigMng";

// QApplication keeps references to these for its whole life.
int g_argc = 1;
char g_program[] = "QvlClteConfigMng";
char* g_argv[] = {g_program, nullptr};

// Any one non-empty variable is enough, because QT_QPA_PLATFORM lets Qt start on a named platform,
// such as offscreen, without a display.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!platform::GetEnvironment(name).empty()) return true;
  return false;
}

}  // namespace

GuiSession::GuiSession() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(app))
      platform::RaisePlatformError(platform::kNoDisplay, kSource,
                                   "the host's Qt application has no windows");
    return;
  }
  if (!HasDisplay()) platform::RaisePlatformError(platform::kNoDisplay, kSource);
  own_ = std::make_unique<QApplication>(g_argc, g_argv);
}

GuiSession::~GuiSession() = default;

}  // namespace halcyra::configtool
