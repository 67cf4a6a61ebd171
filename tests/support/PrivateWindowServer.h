#pragma once

// While the object lives, the message window server that code under test starts is
// this test's own: its socket lives in a fresh runtime folder (XDG_RUNTIME_DIR), and
// its test requests (Inspect, Press; HALCYRA_MSGBOX_TEST_HOOKS) are on. It changes
// the process's environment, so one at a time; not thread-safe.

#include <string>

#include "ScopedEnv.h"
#include "TempFolder.h"

class PrivateWindowServer {
 public:
  const std::string& RuntimeFolder() const { return runtime_.path(); }

 private:
  TempFolder runtime_;  // mkdtemp: private to the user (0700), as a runtime folder must be
  ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path()};
  ScopedEnv hooks_env_{"HALCYRA_MSGBOX_TEST_HOOKS", "1"};
};
