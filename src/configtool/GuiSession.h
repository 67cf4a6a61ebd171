#pragma once

#include <QApplication>

#include <memory>

namespace halcyra::configtool {

// Makes sure a QApplication exists while the dialog is shown: a Qt host's own, or one
// made for the call and ended with it (a host without Qt, such as the front end).
// Raises kNoDisplay when the process has no display and names no Qt platform, rather
// than letting Qt end the process. Not copyable; GUI thread only.
class GuiSession {
 public:
  GuiSession();
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

 private:
  std::unique_ptr<QApplication> own_;
};

}  // namespace halcyra::configtool
