// Sends one large CR LF text file to the simulated clearinghouse and reports the
// throughput and this process's peak memory (run by hand; see scripts/bench).
//   send_files_bench [MEGABYTES]     default 200
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "SimulatorProcess.h"
#include "TempFolder.h"
#include "connector/CFileTransfer.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"

using namespace halcyra::platform;
using namespace halcyra::connector;

namespace {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
  SimulatorProcess sim(SimulatorProcess::Accounts{{"bench", "Bench#2026x"}});
  TempFolder home;
  setenv("HALCYRA_HOME", home.path().c_str(), 1);
  setenv("HALCYRA_BROKER_CAFILE", sim.CertFile().c_str(), 1);
  const std::string out = home.File("out");
  std::filesystem::create_directories(out);
  {
    CSettings settings;
    settings.SetServerName(sim.Host());
    settings.SetSSL(true);
    settings.SetUserName("bench");
    settings.SetPassword("Bench#2026x");
    DocumentSettingsFile folders = DocumentSettingsFile::LoadOrCreate();
    pugi::xml_node document = folders.Root().append_child("Document");
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"ID", "5"},
                                      {"Code", "TEXT"},
                                      {"Name", "Text"},
                                      {"RowDelimiter", "2"},
                                      {"IsCatalog", "0"},
                                      {"BodyFormat", "0"},
                                      {"LocalFileExt", "*.*"},
                                      {"OutputPath", out}})
      document.append_attribute(name) = value.c_str();
    folders.Save();
  }
  const std::string path = out + "/large.txt";
  {
    std::ofstream file(path, std::ios::binary);
    std::string row(98, 'X');
    const long rows = megabytes * 1024 * 1024 / 100;
    for (long i = 0; i < rows; ++i) file << row << "\r\n";
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(path));
  const double rss_before = PeakRssMb();

  auto start = std::chrono::steady_clock::now();
  CFileTransfer transfer;
  long count = 0;
  auto sent = transfer.SendFiles(count);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!sent || count != 1) {
    std::cerr << "send failed\n";
    return 1;
  }
  auto files = sim.ReceivedFiles();
  const bool complete =
      files.size() == 1 && files[0].complete && static_cast<double>(files[0].size) == bytes;
  std::printf("file: %.1f MB in %ld parts, %s by the simulator\n", bytes / 1048576.0,
              files.empty() ? 0 : files[0].total, complete ? "joined" : "NOT joined");
  std::printf("time: %.2f s, %.1f MB/s\n", seconds, bytes / 1048576.0 / seconds);
  std::printf("peak RSS: %.1f MB (before sending: %.1f MB)\n", PeakRssMb(), rss_before);
  return complete ? 0 : 1;
}
