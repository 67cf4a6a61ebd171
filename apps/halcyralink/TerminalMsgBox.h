#pragma once

#include <string>

// The status window as lines in this terminal, for commands that show their progress
// without a window: the lines go to standard error while progress shows (Output.h),
// else to the log only. What the window shows as failed (its stopped lines and every
// detail after them) is kept, so the command can end with one line naming the first
// cause. Used from the command's thread only (not thread-safe).
namespace halcyralink {

// Registers the terminal window as this process's TWMsgBox.CMsgBox.
void UseTerminalMsgBox();

// What was shown about failures since UseTerminalMsgBox, one text per line: the
// details first (where the causes are), then the lines shown as failed; empty when
// nothing was.
std::string ShownFailures();

}  // namespace halcyralink
