#pragma once

#include <CLI/CLI.hpp>

namespace halcyralink {

// Which status window a command shows its progress in: the shared window of the
// window server, or lines in this terminal.
struct MessageWindowOptions {
  bool console = false;
  bool window = false;
};

void AddMessageWindowOptions(CLI::App& command, MessageWindowOptions& options);

// --console, or a terminal without a display, uses the terminal; --window, or
// anything else, the window server (offscreen when there is no display).
void UseMessageWindow(const MessageWindowOptions& options);

}  // namespace halcyralink
