#pragma once

// The installation HALCYRA_HOME names, signed in to a simulated clearinghouse: its
// account settings (server, SSL, user, password; LAN when asked) as the
// configuration tool writes them. Link HalcyraTestInstallation.

#include "SimulatorProcess.h"

struct AccountOptions {
  bool lan = false;  // a LAN connection: no dial-up to make first
};

void WriteAccountSettings(const SimulatorProcess& sim, AccountOptions options = {});
