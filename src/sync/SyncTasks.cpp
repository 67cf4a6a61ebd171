#include "sync/SyncTasks.h"

#include <algorithm>

namespace halcyra::sync {

const SyncTaskInfo& TaskInfo(SYNC_TASKS task) {
  return *std::find_if(kSyncTasks.begin(), kSyncTasks.end(),
                       [task](const SyncTaskInfo& info) { return info.task == task; });
}

std::vector<SYNC_TASKS> InCycleOrder(const std::vector<SYNC_TASKS>& chosen) {
  std::vector<SYNC_TASKS> ordered;
  for (const SyncTaskInfo& info : kSyncTasks)
    if (std::find(chosen.begin(), chosen.end(), info.task) != chosen.end())
      ordered.push_back(info.task);
  return ordered;
}

std::vector<SYNC_TASKS> AllTasks() {
  std::vector<SYNC_TASKS> all;
  for (const SyncTaskInfo& info : kSyncTasks) all.push_back(info.task);
  return all;
}

}  // namespace halcyra::sync
