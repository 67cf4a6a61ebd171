#pragma once
// Points a broker component at the simulated clearinghouse over HTTPS, trusting its
// certificate, for tests that talk to the simulator's pages directly.
#include <string>

#include "SimulatorProcess.h"
#include "connector/broker/VEVidUvuZovuzov.h"

inline void PointAtSimulator(halcyra::connector::broker::VEVidUvuZovuzov& broker,
                             const SimulatorProcess& sim, const std::string& user,
                             const std::string& password, const std::string& page) {
  broker.SetUseSSL(true);
  broker.SetHost(sim.Host());
  broker.SetCAFile(sim.CertFile());
  broker.SetAccountUser(user);
  broker.SetAccountPassword(password);
  broker.SetPagePath(page);
}
