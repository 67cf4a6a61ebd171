#include "InterruptGuard.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "ExitCodes.h"

namespace halcyralink {
namespace {

volatile sig_atomic_t interrupts = 0;
struct sigaction previous {};
// Written from the handler, so prepared before: a terminal first loses the progress
// bar drawn on the current line.
char acknowledgement[128];
std::size_t acknowledgementSize = 0;

constexpr const char kStopped[] = "halcyralink: stopped\n";

void OnInterrupt(int) {
  if (interrupts == 0) {
    interrupts = 1;
    if (write(STDERR_FILENO, acknowledgement, acknowledgementSize) < 0) {
    }
    return;
  }
  if (write(STDERR_FILENO, kStopped, sizeof kStopped - 1) < 0) {
  }
  _exit(kExitInterrupted);
}

}  // namespace

InterruptGuard::InterruptGuard(const char* unit) {
  const char* prefix = isatty(STDERR_FILENO) ? "\r\033[K" : "";
  acknowledgementSize = 0;
  for (const char* part :
       {prefix, "halcyralink: cancelling after this ", unit, "… (Ctrl+C again stops at once)\n"}) {
    std::size_t size = std::strlen(part);
    std::memcpy(acknowledgement + acknowledgementSize, part, size);
    acknowledgementSize += size;
  }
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
