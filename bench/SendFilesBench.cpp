// Sends one large CR LF text file to the simulated clearinghouse and reports the
// throughput and this process's peak memory (run by hand; see scripts/bench).
//   send_files_bench [MEGABYTES]     default 200
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "BenchInstallation.h"
#include "connector/CFileTransfer.h"

using namespace halcyra::platform;
using namespace halcyra::connector;

namespace {}  // namespace

static int Run(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
  SimulatorProcess sim(SimulatorProcess::Accounts{{bench::kBenchUser, bench::kBenchPassword}});
  TempFolder home;
  const std::string out = home.File("out");
  std::filesystem::create_directories(out);
  bench::ConfigureBenchInstallation(sim, home,
                                    {{"ID", "5"},
                                     {"Code", "TEXT"},
                                     {"Name", "Text"},
                                     {"RowDelimiter", "2"},
                                     {"IsCatalog", "0"},
                                     {"BodyFormat", "0"},
                                     {"LocalFileExt", "*.*"},
                                     {"OutputPath", out}});
  const std::string path = out + "/large.txt";
  {
    std::ofstream file(path, std::ios::binary);
    std::string row(98, 'X');
    const long rows = megabytes * 1024 * 1024 / 100;
    for (long i = 0; i < rows; ++i) file << row << "\r\n";
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(path));
  const double rss_before = bench::PeakRssMb();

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
  std::printf("peak RSS: %.1f MB (before sending: %.1f MB)\n", bench::PeakRssMb(), rss_before);
  return complete ? 0 : 1;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "send_files_bench: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "send_files_bench: unexpected failure\n";
  }
  return 1;
}
