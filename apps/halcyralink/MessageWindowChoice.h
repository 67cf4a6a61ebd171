#pragma once

#include <memory>

#include <CLI/CLI.hpp>

#include "msgbox/MsgBoxInterface.h"

namespace halcyralink {

// Which status window a command shows its progress in: the shared window of the
// window server, or lines in this terminal.
struct MessageWindowOptions {
  bool console = false;
  bool window = false;
};

void AddMessageWindowOptions(CLI::App& command, MessageWindowOptions& options);

// --console, or no display, shows progress on standard error; --window, or a
// display, the window server (offscreen with --window and no display). A window
// server that cannot be reached (a display that cannot be opened) falls back to the
// terminal with one warning line. The object returned keeps the window's server for
// the run; null with the terminal.
[[nodiscard]] std::shared_ptr<halcyra::msgbox::_CMsgBox> UseMessageWindow(
    const MessageWindowOptions& options);

}  // namespace halcyralink
