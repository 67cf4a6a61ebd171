#pragma once

#include <string>
#include <vector>

namespace halcyra::setup::installer {

// The files one installation run changes, each replaced atomically (a temporary
// beside it, renamed over it), with a copy of the old version kept beside it as the
// hidden file ".<name>.halcyra-old" until Commit. Ending the object without Commit puts
// every old file back (and removes the files that were new), so a failed run leaves
// the installation as it was. The journal file lists the kept files as they are
// kept, and goes first at Commit: a run stopped by kill -9 before its Commit is
// undone by RecoverInterrupted at the start of the next one.
//
// Owns the backups. Not thread-safe.
class InstallationChanges {
 public:
  explicit InstallationChanges(std::string journal);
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

  // Puts back what an unfinished run left changed, when its journal is there; true
  // when there was one. Raises the file errors of removing the journal.
  static bool RecoverInterrupted(const std::string& journal);

 private:
  struct Kept {
    std::string path;
    bool existed;
  };
  void WriteJournal() const;

  std::string journal_;
  std::vector<Kept> kept_;
};

}  // namespace halcyra::setup::installer
