#pragma once

#include <string>
#include <vector>

namespace halcyra::setup::process {

// One running process: its identifier as decimal text and the full path of its
// executable.
struct ProcessEntry {
  std::string id;
  std::string executable;
};

// The programs that may hold an installation's files open: the status window server
// and the claims application, as a name list ending in ";".
inline constexpr const char* kStopProgramNames = "TWMsgBox;halcyralink;";

// The processes whose executable this process may read from /proc (others are not
// listed), in /proc's order. An executable replaced on disk while running keeps its
// old path. Thread-safe.
std::vector<ProcessEntry> ListProcesses();

// Asks the process to end (SIGTERM), waits briefly through platform Wait(), then
// kills it (SIGKILL). True when the process has ended; false for identifier 0, for a
// process this one may not signal, and for one that does not end. The process is
// held by a pidfd from the start, so a recycled identifier is never signalled.
bool KillProcess(long ProcessID);

// Stops every process whose executable lies inside `installation_folder` and whose
// file name is one of the names (";"-separated, case-insensitive, the whole file
// name). Processes of the same name elsewhere are left alone: they belong to another
// installation. Never stops this process. Returns the number stopped.
int StopProcesses(const std::string& installation_folder,
                  const std::string& names = kStopProgramNames);

// 2, the platform family whose process listing gives full executable paths.
long PlatformID();

// True when `executable` lies inside `folder` and its file name matches one of the
// ";"-separated names as StopProcesses matches them.
bool MatchesInstallationProgram(const std::string& executable, const std::string& folder,
                                const std::string& names);

}  // namespace halcyra::setup::process
