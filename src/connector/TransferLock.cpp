/*
 * Opens or creates an owner-only lock file in the component folder and blocks in flock until the
 * exclusive lock is granted; closing the descriptor in the destructor releases the lock.
 */
#include "connector/TransferLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::connector {

std::string TransferLock::LockFilePath(const std::string& file_name) {
  return platform::ComponentFolder() + "/" + file_name;
}

TransferLock::TransferLock(const std::string& file_name) {
  const std::string path = LockFilePath(file_name);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) platform::RaiseFileError(errno, "TransferLock", path);
  // A wait cut short by a signal is retried, and any other failure closes the descriptor before
  // the error is raised.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd_);
    platform::RaiseFileError(error, "TransferLock", path);
  }
}

TransferLock::~TransferLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace halcyra::connector
