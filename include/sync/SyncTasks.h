#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "sync/CSyncData.h"

namespace halcyra::sync {

// What each kind of reference data is called and where it sits in a synchronization
// cycle. Everything that lists the tasks (the cycles, the status window, the command
// line) reads this one table, so a new kind is added here and nowhere else.
//
// Constant data: thread-safe.
struct SyncTaskInfo {
  SYNC_TASKS task;
  const char* name;           // on the command line: "icd9"
  const char* text_code;      // its line in the status window (LanguageText)
  const char* operation;      // the source of its apply's errors
  double full_cycle_percent;  // overall progress once it is done in a full cycle
};

// In the order of a cycle: the settings and entities come before the data that refers
// to them, the large code tables last.
inline constexpr std::array<SyncTaskInfo, 6> kSyncTasks = {{
    {ST_CH_SETTINGS, "settings", "CH", "ApplySyncCHSettings", 5},
    {ST_ENTITIES, "entities", "ET", "ApplySyncEntities", 15},
    {ST_MASTER_PROV, "providers", "MP", "ApplySyncMasterProviders", 30},
    {ST_ICD9, "icd9", "ICD9", "ApplySyncICD9Codes", 55},
    {ST_ICD10, "icd10", "ICD10", "ApplySyncICD10Codes", 80},
    {ST_PROC_CODES, "procedures", "PC", "ApplySyncProcedureCodes", 100},
}};

namespace detail {
// Every task exactly once, the full cycle's progress rising to 100.
constexpr bool TaskTableIsSound() {
  std::array<int, kSyncTasks.size()> seen{};
  double percent = 0;
  for (const SyncTaskInfo& info : kSyncTasks) {
    const auto index = static_cast<std::size_t>(info.task);
    if (index >= seen.size() || seen[index]++ != 0) return false;
    if (info.full_cycle_percent <= percent) return false;
    percent = info.full_cycle_percent;
  }
  return percent == 100;
}
}  // namespace detail
static_assert(detail::TaskTableIsSound(), "each task once, progress rising to 100");

// The task's row.
const SyncTaskInfo& TaskInfo(SYNC_TASKS task);
// The chosen tasks in the order of a cycle, each once.
std::vector<SYNC_TASKS> InCycleOrder(const std::vector<SYNC_TASKS>& chosen);
// Every task, in the order of a cycle.
std::vector<SYNC_TASKS> AllTasks();

}  // namespace halcyra::sync
