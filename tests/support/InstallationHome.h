#pragma once

// A fresh temporary folder that HALCYRA_HOME names while the object lives: the
// installation every component of this process reads and writes. It changes the
// process's environment, so one at a time; not thread-safe.

#include "ScopedEnv.h"
#include "TempFolder.h"

class InstallationHome : public TempFolder {
 private:
  ScopedEnv home_env_{"HALCYRA_HOME", path()};
};
