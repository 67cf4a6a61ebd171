#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace halcyra::gui {

// Makes sure a QApplication exists while a component's windows are shown: a Qt host's
// own, or one made for the session and ended with it (a host without Qt, such as the
// front end). Raises kNoDisplay, with the component's name as the error's source, when
// the process has no display (platform::HasDisplay) rather than letting Qt end the
// process. The session owns the application it made and the arguments it gave it.
// Not copyable; GUI thread only.
class GuiSession {
 public:
  // component: the error source and the application's program name.
  explicit GuiSession(std::string component);
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

 private:
  // QApplication keeps references to its arguments for its whole life.
  std::string program_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> own_;
};

}  // namespace halcyra::gui
