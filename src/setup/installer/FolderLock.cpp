/*
 * Opens the folder as a directory descriptor and holds an exclusive flock on it until the
 * destructor closes it.
 */
#include "setup/installer/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AutomationError.h"
#include "platform/FileIo.h"

namespace halcyra::setup::installer {

FolderLock::FolderLock(const std::string& folder)
    : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) platform::RaiseFileError(errno, "Install", folder);
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved before close can change it; the descriptor is closed here because a
    // constructor that raises never runs the destructor.
    const int error = errno;
    close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK)
      platform::RaisePlatformError(platform::kPathFileAccess, "Install",
                                   "another installer is upgrading " + folder);
    platform::RaiseFileError(error, "Install", folder);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace halcyra::setup::installer
