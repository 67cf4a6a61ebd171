#include "InterruptGuard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "ExitCodes.h"

namespace halcyralink {
namespace {

volatile sig_atomic_t interrupts = 0;
struct sigaction previous {};
// Written from the handler, so prepared before: a terminal first loses the progress
// bar drawn on the current line.
std::array<char, 128> acknowledgement;
std::size_t acknowledgementSize = 0;

constexpr const char kStopped[] = "halcyralink: stopped\n";

void OnInterrupt(int) {
  if (interrupts == 0) {
    interrupts = 1;
    if (write(STDERR_FILENO, acknowledgement.data(), acknowledgementSize) < 0) {
    }
    return;
  }
  if (write(STDERR_FILENO, kStopped, sizeof kStopped - 1) < 0) {
  }
  _exit(kExitInterrupted);
}

}  // namespace

InterruptGuard::InterruptGuard() {
  const std::string message =
      std::string(isatty(STDERR_FILENO) ? "\r\033[K" : "") +
      "halcyralink: cancelling after this batch… (Ctrl+C again stops at once)\n";
  acknowledgementSize = std::min(message.size(), acknowledgement.size());
  std::copy_n(message.begin(), acknowledgementSize, acknowledgement.begin());
  interrupts = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Calls waiting on the window server or the database carry on where they were.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &previous, nullptr);
}

bool InterruptGuard::Requested() {
  return interrupts != 0;
}

}  // namespace halcyralink
