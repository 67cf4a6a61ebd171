/*
 * Takes an exclusive lock on PendMrkDown.lock in the component folder, waiting while another
 * process holds it; the lock lasts until the descriptor is closed.
 */
#include "connector/ReceiveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::connector {

std::string ReceiveLock::LockFilePath() {
  return platform::ComponentFolder() + "/PendMrkDown.lock";
}

ReceiveLock::ReceiveLock() {
  const std::string path = LockFilePath();
  // O_NOFOLLOW makes the open fail on a symbolic link, and O_CLOEXEC keeps child processes from
  // inheriting the lock.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) platform::RaiseFileError(errno, "ReceiveLock", path);
  // flock waits for the lock; a signal breaks the wait with EINTR, which only retries.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // errno is saved first because close may overwrite it.
    const int error = errno;
    ::close(fd_);
    platform::RaiseFileError(error, "ReceiveLock", path);
  }
}

ReceiveLock::~ReceiveLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace halcyra::connector
