#pragma once

#include <iosfwd>
#include <string>

#include <CLI/CLI.hpp>

// What a run shows, and where: results on standard output; progress, notes and
// failures on standard error. Progress shows on a terminal or with --progress;
// --quiet leaves only the failure lines. The choices are made once from the command
// line, before a command runs, and read on the command's thread only (not
// thread-safe).
namespace halcyralink {

// Adds --quiet, --progress and --verbose to the program or to one command.
void AddOutputOptions(CLI::App& command);

// Marks a command whose standard output reports what it did (sent, saved, queued)
// rather than what was asked for (a listing): --quiet silences that report, and the
// log keeps the run.
void ReportsWhatItDid(CLI::App& command);

// Called once the words are read, before the command runs: starts the report of a
// command marked above.
void BeginOutput(const CLI::App* command);
// From here on standard output reports what the run does: it goes to the log too
// (and nowhere else with --quiet), and the log keeps the run. For commands that
// change something only with some options (configure, folders).
void ReportWhatIsDone();
// Puts standard output back as it was; the last unfinished report line is logged.
void EndOutput();

bool Quiet();
// --verbose: a failure's details (numbers, sources, every text) follow its line.
bool Verbose();
// Progress lines on standard error: on a terminal or with --progress, never with
// --quiet.
bool ShowProgress();

// Standard error while progress shows; otherwise the log.
std::ostream& Progress();

// "halcyralink: TEXT" on standard error unless --quiet, and in the log.
void Note(const std::string& text);

}  // namespace halcyralink
