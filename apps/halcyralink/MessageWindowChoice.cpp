#include "MessageWindowChoice.h"

#include <unistd.h>

#include <iostream>

#include "msgbox/client/ConsoleMsgBox.h"

namespace halcyralink {

void AddMessageWindowOptions(CLI::App& command, MessageWindowOptions& options) {
  auto* console =
      command.add_flag("--console", options.console, "Show progress as lines in this terminal");
  auto* window = command.add_flag("--window", options.window, "Show progress in the status window");
  console->excludes(window);
}

void UseMessageWindow(const MessageWindowOptions& options) {
  if (options.window) return;
  if (options.console || halcyra::msgbox::client::ConsoleMsgBoxSuits()) {
    halcyra::msgbox::client::ConsoleMsgBox::Options console;
    console.out = &std::cout;
    console.ansi = isatty(STDOUT_FILENO) != 0;
    console.catch_interrupt = true;
    halcyra::msgbox::client::RegisterConsoleMsgBox(console);
  }
}

}  // namespace halcyralink
