/*
 * Makes a set of file replacements undoable. Keep copies each file to a hidden backup, or notes
 * that the file did not exist, and records this in a journal before the caller changes the file.
 * Commit deletes the journal and the backups; Rollback, which the destructor also runs, restores
 * the backups and removes the new files. RecoverInterrupted replays a journal left by a run that
 * ended before either.
 */
#include "setup/installer/InstallationChanges.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>

#include "platform/AutomationError.h"
#include "platform/FileIo.h"

namespace halcyra::setup::installer {

namespace fs = std::filesystem;

namespace {

// Newest first, so a file kept twice ends as it was first.
template <class Entries>
void PutBack(const Entries& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->existed)
      rename(InstallationChanges::BackupName(it->path).c_str(), it->path.c_str());
    else
      unlink(it->path.c_str());
  }
}

}  // namespace

InstallationChanges::InstallationChanges(std::string journal) : journal_(std::move(journal)) {}

InstallationChanges::~InstallationChanges() {
  Rollback();
}

void InstallationChanges::WriteJournal() const {
  std::string text;
  // One line per kept path: "1" if a backup exists or "0" if the file was new, then a tab, then
  // the path.
  for (const Kept& kept : kept_) text += (kept.existed ? "1\t" : "0\t") + kept.path + "\n";
  platform::ReplaceFileAtomically(journal_, text, 0600);
}

bool InstallationChanges::RecoverInterrupted(const std::string& journal) {
  if (!platform::FileExists(journal)) return false;
  std::istringstream lines(platform::ReadFileBytes(journal));
  std::vector<Kept> entries;
  std::string line;
  while (std::getline(lines, line))
    if (line.size() > 2 && line[1] == '\t') entries.push_back({line.substr(2), line[0] == '1'});
  PutBack(entries);
  // The journal is removed only after the files are put back, so a recovery that is itself
  // interrupted is replayed next time.
  if (unlink(journal.c_str()) != 0) platform::RaiseFileError(errno, "Install.Recover", journal);
  return true;
}

std::string InstallationChanges::BackupName(const std::string& path) {
  fs::path file(path);
  // For example, "/opt/h/lib/libA.so" is backed up as "/opt/h/lib/.libA.so.halcyra-old".
  return (file.parent_path() / ("." + file.filename().string() + ".halcyra-old")).string();
}

void InstallationChanges::Keep(const std::string& path) {
  if (std::any_of(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.path == path; }))
    return;
  const std::string backup = BackupName(path);
  struct stat info {};
  // lstat looks at the path itself, so only a missing path (ENOENT) counts as new; any other
  // failure raises before anything is recorded.
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) platform::RaiseFileError(errno, "Install.Keep", path);
    kept_.push_back({path, false});
    WriteJournal();
    return;
  }
  // A copy, not a hard link: a file written in place must not change its backup too.
  const std::string bytes = platform::ReadFileBytes(path);
  platform::ReplaceFileAtomically(backup, bytes, info.st_mode & 07777);
  // The explicit chmod sets the backup's mode bits to the original's, whatever mode the write
  // left.
  if (chmod(backup.c_str(), info.st_mode & 07777) != 0)
    platform::RaiseFileError(errno, "Install.Keep", backup);
  kept_.push_back({path, true});
  WriteJournal();
}

void InstallationChanges::Replace(const std::string& source, const std::string& target) {
  struct stat info {};
  // The source is checked and read before Keep, so a missing source raises with the target and the
  // journal untouched.
  if (stat(source.c_str(), &info) != 0) platform::RaiseFileError(errno, "Install.Copy", source);
  const std::string bytes = platform::ReadFileBytes(source);
  Keep(target);
  platform::ReplaceFileAtomically(target, bytes, info.st_mode & 0777);
  // An existing file keeps its mode; a program must stay runnable whatever it was.
  if (chmod(target.c_str(), info.st_mode & 0777) != 0)
    platform::RaiseFileError(errno, "Install.Copy", target);
}

void InstallationChanges::Commit() {
  // The journal goes first: from here on the new files are the installation.
  if (unlink(journal_.c_str()) != 0 && errno != ENOENT)
    platform::RaiseFileError(errno, "Install.Commit", journal_);
  for (const Kept& kept : kept_)
    if (kept.existed) unlink(BackupName(kept.path).c_str());
  kept_.clear();
}

void InstallationChanges::Rollback() {
  if (kept_.empty()) return;
  PutBack(kept_);
  kept_.clear();
  unlink(journal_.c_str());
}

}  // namespace halcyra::setup::installer
