// Sends one large catalog file to the simulated clearinghouse and reports the
// throughput and this process's peak memory (run by hand, in the release build).
//   catalog_send_bench [MEGABYTES]     default 100
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "BenchInstallation.h"
#include "connector/CFileTransfer.h"
#include "connector/catalog/CatalogRowFilter.h"
#include "platform/Wait.h"

using namespace halcyra::platform;
using namespace halcyra::connector;

namespace {

struct Outcome : CFileTransferEvents {
  long blocks = 0;
  bool sent = false;
  std::string error;
  void OnCatalogProgress2(const std::string&, long block, long, bool&) override { blocks = block; }
  void OnCatalogSent(const std::string&, std::int64_t, bool&) override { sent = true; }
  void OnCatalogError(const std::string&, const std::string& message) override { error = message; }
};

// The joined catalog against the file filtered afresh, piece by piece.
bool SameAsFiltered(const std::string& source, const std::string& joined) {
  std::ifstream in(source, std::ios::binary), got(joined, std::ios::binary);
  catalog::CatalogRowFilter filter(catalog::CatalogRowFilter::Delimiter("2"));
  std::string piece(1 << 20, '\0'), expected, actual;
  for (bool more = true; more;) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto read = static_cast<std::size_t>(in.gcount());
    expected.clear();
    if (read > 0) {
      filter.Feed(std::string_view(piece).substr(0, read), expected);
    } else {
      filter.Finish(expected);
      more = false;
    }
    actual.resize(expected.size());
    got.read(actual.data(), static_cast<std::streamsize>(actual.size()));
    if (static_cast<std::size_t>(got.gcount()) != expected.size() || actual != expected)
      return false;
  }
  return got.peek() == std::char_traits<char>::eof();
}

}  // namespace

static int Run(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
  SimulatorProcess sim(SimulatorProcess::Accounts{{bench::kBenchUser, bench::kBenchPassword}});
  TempFolder home;
  const std::string out = home.File("catalogs");
  std::filesystem::create_directories(out);
  bench::ConfigureBenchInstallation(sim, home,
                                    {{"ID", "2"},
                                     {"Code", "FEESCHED"},
                                     {"Name", "Fee Schedule Catalog"},
                                     {"RowDelimiter", "2"},
                                     {"IsCatalog", "1"},
                                     {"BodyFormat", "0"},
                                     {"LocalFileExt", "*.*"},
                                     {"OutputPath", out}});
  // Rows of codes and fees, with a blank row and a row of blanks every so often.
  const std::string path = out + "/fees.txt";
  {
    std::ofstream file(path, std::ios::binary);
    const long long bytes = static_cast<long long>(megabytes) * 1024 * 1024;
    char row[128];
    for (long long written = 0, i = 0; written < bytes; ++i) {
      int length = (i % 50 == 7)   ? std::snprintf(row, sizeof row, "\r\n")
                   : (i % 50 == 8) ? std::snprintf(row, sizeof row, "   \t \r\n")
                                   : std::snprintf(row, sizeof row,
                                                   "%08lld\tFEE SCHEDULE ITEM %lld\t%lld.%02lld\t"
                                                   "EFFECTIVE 2026-01-01\x01\r\n",
                                                   i, i, i % 1000, i % 100);
      file.write(row, length);
      written += length;
    }
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(path));
  const std::string copy = home.File("fees.copy");
  std::filesystem::copy_file(path, copy);
  const double rss_before = bench::PeakRssMb();

  auto outcome = std::make_shared<Outcome>();
  auto start = std::chrono::steady_clock::now();
  CFileTransfer transfer;
  transfer.SetEventHandler(outcome);
  transfer.SendCatalogs();
  while (transfer.CatalogBusy()) DoEvents();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peak = bench::PeakRssMb();
  if (!outcome->sent) {
    std::cerr << "send failed: " << outcome->error << "\n";
    return 1;
  }
  auto catalogs = sim.ReceivedCatalogs();
  const bool complete =
      catalogs.size() == 1 && catalogs[0].complete &&
      SameAsFiltered(copy, sim.StateFolder() + "/catalogs/" + catalogs[0].token + ".dat");
  std::printf("catalog: %.1f MB, %.1f MB filtered, in %ld blocks, %s\n", bytes / 1048576.0,
              catalogs.empty() ? 0.0 : static_cast<double>(catalogs[0].size) / 1048576.0,
              outcome->blocks, complete ? "joined byte for byte" : "NOT joined correctly");
  std::printf("time: %.2f s, %.1f MB/s\n", seconds, bytes / 1048576.0 / seconds);
  std::printf("peak RSS: %.1f MB (before sending: %.1f MB)\n", peak, rss_before);
  return complete ? 0 : 1;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "catalog_send_bench: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "catalog_send_bench: unexpected failure\n";
  }
  return 1;
}
