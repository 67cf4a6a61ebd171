#pragma once

#include <string>

namespace halcyra::platform {

// Serialises, across the processes of one installation, work that must not
// interleave: taking an interchange control number and queueing the interchange
// that carries it. An advisory lock on "HalcyraLink.lock" in the installation
// folder (ComponentFolder), held for the guard's scope. The system frees it when
// the process ends, however it ends, so a killed process leaves no stale lock.
// Within a process the guard is re-entrant on its thread, and other threads wait
// for it. Thread-safe; a guard ends on the thread that made it.
class InstallationLock {
 public:
  // Waits while another process holds the lock. Raises 75 (path/file access
  // error) when the lock file can be neither created nor opened.
  InstallationLock();
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  // The lock file of the current installation folder.
  static std::string LockFilePath();
};

}  // namespace halcyra::platform
