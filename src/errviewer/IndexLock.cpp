#include "errviewer/IndexLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileIo.h"

namespace halcyra::errviewer {

IndexLock::IndexLock(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) platform::RaiseFileError(errno, "IndexLock", folder);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd_);
    platform::RaiseFileError(error, "IndexLock", folder);
  }
}

IndexLock::~IndexLock() {
  ::close(fd_);  // closing releases the lock
}

}  // namespace halcyra::errviewer
