// Applying synchronization files of realistic size: the procedure (15,000), ICD-9
// (70,000) and ICD-10 (70,000) code files, into an empty database and into one that holds last
// month's codes. Each measurement runs in its own process, so its peak memory is its own.
//   sync_apply_bench [repeats]
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GeneratedCodes.h"
#include "demodata/ClaimsSchema.h"
#include "platform/FileIo.h"
#include "settings/CTWSettFile.h"
#include "sync/CSyncData.h"

using namespace halcyra::platform;
using namespace halcyra::sync;
using namespace halcyra::settings;

namespace {

struct Result {
  double seconds = 0;      // wall clock
  double cpu_seconds = 0;  // user and system time of the process: what a shared machine
                           // cannot distort
  long peak_kb = 0;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Generated(SYNC_TASKS task, int edition) {
  if (task == ST_ICD9) return clearinghouse_sim::GenerateIcd9File(edition);
  if (task == ST_ICD10) return clearinghouse_sim::GenerateIcd10File(edition);
  return clearinghouse_sim::GenerateProcedureFile(edition);
}

struct CodeFile {
  SYNC_TASKS task;
  const char* label;
  double records;
};

constexpr CodeFile kFiles[] = {
    {ST_PROC_CODES, "procedures (Sync2.xml)", clearinghouse_sim::kProcedureRecords},
    {ST_ICD9, "ICD-9 (Sync1.xml)", clearinghouse_sim::kIcd9Records},
    {ST_ICD10, "ICD-10 (Sync6.xml)", clearinghouse_sim::kIcd10Records},
};

// The generated files, written once by the parent so that the children's peak memory
// is the apply's alone.
std::string FileFor(const std::string& folder, SYNC_TASKS task, int edition) {
  const std::string path =
      folder + "/" + std::to_string(task) + "-" + std::to_string(edition) + ".xml";
  if (!FileExists(path)) WriteFileBytes(path, Generated(task, edition));
  return path;
}

// In a child: a fresh installation, optionally last month's codes, then the timed apply.
Result Measure(const std::string& files, SYNC_TASKS task, bool last_month) {
  int channel[2];
  if (pipe(channel) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    char folder[] = "/tmp/halcyra-syncbench-XXXXXX";
    if (!mkdtemp(folder)) _exit(1);
    setenv("HALCYRA_HOME", folder, 1);
    const std::string database = std::string(folder) + "/claims.db";
    halcyra::demodata::CreateClaimsDatabase(database);
    CTWSettFile().SetTWSetting("ConnectionString",
                               halcyra::demodata::ConnectionStringFor(database));
    CSyncData sync;
    const std::string path = std::string(folder) + "/codes.xml";
    if (last_month) {
      std::filesystem::copy_file(FileFor(files, task, 11), path);
      if (!sync.Apply(task, path)) _exit(1);
    }
    std::filesystem::copy_file(FileFor(files, task, 12), path,
                               std::filesystem::copy_options::overwrite_existing);
    const double cpu_start = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool applied = sync.Apply(task, path);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu_start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Result result{applied ? seconds : -1, cpu, usage.ru_maxrss};
    (void)!write(channel[1], &result, sizeof result);
    std::filesystem::remove_all(folder);
    _exit(0);
  }
  Result result;
  (void)!read(channel[0], &result, sizeof result);
  waitpid(child, nullptr, 0);
  close(channel[0]);
  close(channel[1]);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char files[] = "/tmp/halcyra-syncfiles-XXXXXX";
  if (!mkdtemp(files)) return 1;
  for (const CodeFile& file : kFiles)
    for (int edition : {11, 12}) FileFor(files, file.task, edition);
  std::printf("%-22s %-14s %8s %9s %9s %11s %11s %8s\n", "file", "database", "records", "wall ms",
              "cpu ms", "rows/s wall", "rows/s cpu", "peak MB");
  for (const CodeFile& file : kFiles) {
    const SYNC_TASKS task = file.task;
    const double records = file.records;
    for (bool last_month : {false, true}) {
      std::vector<Result> runs;
      for (int i = 0; i < repeats; ++i) runs.push_back(Measure(files, task, last_month));
      const auto best = *std::min_element(runs.begin(), runs.end(),
                                          [](auto& a, auto& b) { return a.seconds < b.seconds; });
      const auto best_cpu = *std::min_element(
          runs.begin(), runs.end(), [](auto& a, auto& b) { return a.cpu_seconds < b.cpu_seconds; });
      long peak = 0;
      for (const auto& run : runs) peak = std::max(peak, run.peak_kb);
      std::printf("%-22s %-14s %8.0f %9.1f %9.1f %11.0f %11.0f %8.1f\n", file.label,
                  last_month ? "last month's" : "empty", records, best.seconds * 1000,
                  best_cpu.cpu_seconds * 1000, records / best.seconds,
                  records / best_cpu.cpu_seconds, static_cast<double>(peak) / 1024.0);
    }
  }
  std::filesystem::remove_all(files);
  return 0;
}
