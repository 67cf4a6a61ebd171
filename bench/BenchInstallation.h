#pragma once
// The set-up the connector benchmarks share: a throw-away installation pointed at the
// simulated clearinghouse's "bench" account, with one document type. Not thread-safe;
// a benchmark sets it up once in main.
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "SimulatorProcess.h"
#include "TempFolder.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"

namespace bench {

inline const char* const kBenchUser = "bench";
inline const char* const kBenchPassword = "Bench#2026x";

// This process's peak resident memory so far, in MB.
inline double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

using DocumentAttributes = std::vector<std::pair<std::string, std::string>>;

// Points this process at `home` and the simulator's account and declares one document
// type with the given attributes in the installation's folders file.
inline void ConfigureBenchInstallation(const SimulatorProcess& sim, const TempFolder& home,
                                       const DocumentAttributes& document) {
  setenv("HALCYRA_HOME", home.path().c_str(), 1);
  setenv("HALCYRA_BROKER_CAFILE", sim.CertFile().c_str(), 1);
  halcyra::connector::CSettings settings;
  settings.SetServerName(sim.Host());
  settings.SetSSL(true);
  settings.SetUserName(kBenchUser);
  settings.SetPassword(kBenchPassword);
  auto folders = halcyra::connector::DocumentSettingsFile::LoadOrCreate();
  pugi::xml_node node = folders.Root().append_child("Document");
  for (const auto& [name, value] : document) node.append_attribute(name.c_str()) = value.c_str();
  folders.Save();
}

}  // namespace bench
