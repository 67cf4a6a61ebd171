#pragma once

// Ctrl+C while a command works through its batches: the first one is acknowledged at
// once with a line on standard error and asks the command to stop after the batch in
// hand; the second one ends the program (status 130). One guard at a time; the
// previous handling comes back when it goes.
namespace halcyralink {

class InterruptGuard {
 public:
  // `unit`: what the command finishes before it stops ("batch", "file"); at most 40
  // characters.
  explicit InterruptGuard(const char* unit = "batch");
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // True once Ctrl+C was pressed.
  static bool Requested();
};

}  // namespace halcyralink
