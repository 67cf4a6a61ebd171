/*
 * Makes sure a widgets application exists for the session: it reuses the host's QApplication,
 * raises kNoDisplay when the host has only a core application or there is no display, and
 * otherwise creates and owns one.
 */
#include "gui/GuiSession.h"

#include "platform/AutomationError.h"
#include "platform/Display.h"

namespace halcyra::gui {

GuiSession::GuiSession(std::string component) : program_(std::move(component)) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(app))
      platform::RaisePlatformError(platform::kNoDisplay, program_,
                                   "the host's Qt application has no windows");
    return;
  }
  if (!platform::HasDisplay()) platform::RaisePlatformError(platform::kNoDisplay, program_);
  // QApplication keeps argc and argv for its whole life, so both point into members here.
  argv_[0] = program_.data();
  own_ = std::make_unique<QApplication>(argc_, argv_);
}

GuiSession::~GuiSession() = default;

}  // namespace halcyra::gui
