#include "MessageWindowChoice.h"

#include <unistd.h>

#include <iostream>

#include "TerminalMsgBox.h"
#include "platform/AutomationError.h"
#include "platform/ComponentRegistry.h"
#include "platform/Display.h"

namespace halcyralink {

namespace {

void UseTerminal() {
  UseTerminalMsgBox();
}

}  // namespace

void AddMessageWindowOptions(CLI::App& command, MessageWindowOptions& options) {
  auto* console =
      command.add_flag("--console", options.console, "Show progress as lines on standard error");
  auto* window = command.add_flag("--window", options.window, "Show progress in the status window");
  console->excludes(window);
}

std::shared_ptr<halcyra::msgbox::_CMsgBox> UseMessageWindow(const MessageWindowOptions& options) {
  if (options.console || (!options.window && !halcyra::platform::HasDisplay())) {
    UseTerminal();
    return nullptr;
  }
  try {
    return halcyra::platform::CreateObjectAs<halcyra::msgbox::_CMsgBox>(
        halcyra::msgbox::_CMsgBox::kProgId);
  } catch (const halcyra::platform::AutomationError& error) {
    // The reason, without the wrapping of a failed CreateObject.
    std::string reason = error.description();
    const std::string wrapped = std::string(halcyra::msgbox::_CMsgBox::kProgId) + " (";
    if (auto at = reason.find(wrapped); at != std::string::npos && reason.back() == ')')
      reason = reason.substr(at + wrapped.size(), reason.size() - at - wrapped.size() - 1);
    std::cerr << "halcyralink: warning: no status window (" << reason
              << "); progress goes to this terminal\n";
    UseTerminal();
    return nullptr;
  }
}

}  // namespace halcyralink
