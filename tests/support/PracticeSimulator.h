#pragma once

// The simulated clearinghouse with the practice's account (kUser, kPassword), whose
// certificate every broker of this process trusts while the object lives
// (HALCYRA_BROKER_CAFILE). Owns the server process; not thread-safe.
//
//   PracticeSimulator sim;                          // or sim({.claim_results = true})
//   WriteAccountSettings(sim);                      // the installation signs in to it
//   sim.PutMessage(kUser, envelope.EnvelopeXML());

#include "PracticeAccount.h"
#include "ScopedEnv.h"
#include "SimulatorProcess.h"

class PracticeSimulator : public SimulatorProcess {
 public:
  explicit PracticeSimulator(SimulatorOptions options = {})
      : SimulatorProcess(Accounts{{kUser, kPassword}}, options) {}

 private:
  ScopedEnv ca_env_{"HALCYRA_BROKER_CAFILE", CertFile()};
};
