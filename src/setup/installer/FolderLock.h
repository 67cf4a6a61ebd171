#pragma once

#include <string>

namespace halcyra::setup::installer {

// Keeps a second installer off an installation while one upgrades it: an advisory
// lock on the installation's folder itself (no file is made, so a read-only
// installation can be locked too), freed when the object or the process ends.
class FolderLock {
 public:
  // Raises kPathFileAccess when another process holds the folder, or it cannot be opened.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace halcyra::setup::installer
