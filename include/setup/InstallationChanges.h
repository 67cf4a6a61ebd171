#pragma once

#include <string>
#include <vector>

namespace halcyra::setup {

// The files one installation run changes, each replaced atomically (a temporary
// beside it, renamed over it), with a copy of the old version kept beside it as the
// hidden file ".<name>.halcyra-old" until Commit. Ending the object without Commit puts
// every old file back (and removes the files that were new), so a failed run leaves
// the installation as it was. A run stopped by kill -9 leaves the old versions
// beside the new files, to be put back by hand.
//
// Owns the backups. Not thread-safe.
class InstallationChanges {
 public:
  InstallationChanges() = default;
  ~InstallationChanges();
  InstallationChanges(const InstallationChanges&) = delete;
  InstallationChanges& operator=(const InstallationChanges&) = delete;

  // Keeps the current version of a file (or its absence) before it is first changed.
  void Keep(const std::string& path);

  // Keep, then replaces target by a copy of source with source's permissions. Raises
  // the platform's file errors; the target is then unchanged.
  void Replace(const std::string& source, const std::string& target);

  // The new files stay; the old versions are removed.
  void Commit();

  // Puts the old files back now. Best effort: every file is tried.
  void Rollback();

  static std::string BackupName(const std::string& path);

 private:
  struct Kept {
    std::string path;
    bool existed;
  };
  std::vector<Kept> kept_;
};

}  // namespace halcyra::setup
