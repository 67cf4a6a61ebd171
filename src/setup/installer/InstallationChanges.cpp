#include "setup/InstallationChanges.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/AutomationError.h"
#include "platform/FileIo.h"

namespace halcyra::setup {

namespace fs = std::filesystem;

InstallationChanges::~InstallationChanges() {
  Rollback();
}

std::string InstallationChanges::BackupName(const std::string& path) {
  fs::path file(path);
  return (file.parent_path() / ("." + file.filename().string() + ".halcyra-old")).string();
}

void InstallationChanges::Keep(const std::string& path) {
  if (std::any_of(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.path == path; }))
    return;
  const std::string backup = BackupName(path);
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) platform::RaiseFileError(errno, "Install.Keep", path);
    kept_.push_back({path, false});
    return;
  }
  // A copy, not a hard link: a file written in place must not change its backup too.
  const std::string bytes = platform::ReadFileBytes(path);
  platform::ReplaceFileAtomically(backup, bytes, info.st_mode & 07777);
  if (chmod(backup.c_str(), info.st_mode & 07777) != 0)
    platform::RaiseFileError(errno, "Install.Keep", backup);
  kept_.push_back({path, true});
}

void InstallationChanges::Replace(const std::string& source, const std::string& target) {
  struct stat info {};
  if (stat(source.c_str(), &info) != 0) platform::RaiseFileError(errno, "Install.Copy", source);
  const std::string bytes = platform::ReadFileBytes(source);
  Keep(target);
  platform::ReplaceFileAtomically(target, bytes, info.st_mode & 0777);
  // An existing file keeps its mode; a program must stay runnable whatever it was.
  if (chmod(target.c_str(), info.st_mode & 0777) != 0)
    platform::RaiseFileError(errno, "Install.Copy", target);
}

void InstallationChanges::Commit() {
  for (const Kept& kept : kept_)
    if (kept.existed) unlink(BackupName(kept.path).c_str());
  kept_.clear();
}

void InstallationChanges::Rollback() {
  // Newest first, so a file kept twice ends as it was first.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    if (it->existed)
      rename(BackupName(it->path).c_str(), it->path.c_str());
    else
      unlink(it->path.c_str());
  }
  kept_.clear();
}

}  // namespace halcyra::setup
