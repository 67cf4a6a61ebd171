#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The exit statuses of halcyralink, as the README lists them, and how failures are
// printed.
namespace halcyralink {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadUsage = 2;
// Stopped by the user (Ctrl+C or the window's Cancel) before every batch was done.
inline constexpr int kExitCancelled = 3;
// A second Ctrl+C: stopped at once, like any program the shell interrupts.
inline constexpr int kExitInterrupted = 130;

// Ends a command with this status once its own lines are printed; a non-empty
// message is printed as the last line, like any other failure, and its details go to
// the log (and follow it with --verbose).
struct CommandExit {
  int status;
  std::string message;
  std::vector<std::string> details = {};
};

// A failure the user can act on; printed as it is, on one line.
class UserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure is one line on the terminal, whatever line breaks its text holds.
inline std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace halcyralink
