#pragma once

#include <ostream>
#include <string>
#include <vector>

// The installation's log, logs/halcyralink.log: every run appends its command line,
// what it did, every failure's details and its exit status, one dated line each, so
// an unattended run can be followed afterwards.
//
// Only runs that change the installation or talk to the clearinghouse are kept
// (Keep()); a run that only reads leaves every file as it was. A folder that is not
// an installation gets no log: lines wait in memory until the installation exists
// (a first `configure`) and are dropped if it never does. An installation that cannot
// be written (read-only) gets none either. The file is
// private like the settings (0600; 0640 when the settings file is group-readable)
// and rotated by size (HALCYRA_LOG_MAX_BYTES, default 1 MiB): halcyralink.log.1 to
// .3 keep the older lines. Processes that run at once each append whole lines
// under an advisory lock, which also serialises the rotation.
//
// One log per process; used from the command's thread only (not thread-safe).
namespace halcyralink::runlog {

// The first line of a run: its arguments.
void Begin(const std::vector<std::string>& arguments);
// This run's lines go into the log, those before this call too.
void Keep();
void Line(const std::string& text);
// The last line: the exit status.
void End(int status);

// A stream whose lines go to the log.
std::ostream& Stream();

// The log file of the installation in use.
std::string Path();

}  // namespace halcyralink::runlog
