#include "platform/InstallationLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::platform {
namespace {

// The process's hold on the lock: the threads of the process take turns through
// the mutex, and only the outermost guard of a thread opens and locks the file.
struct ProcessHold {
  std::recursive_mutex mutex;
  int depth = 0;
  int fd = -1;
};

ProcessHold& Hold() {
  static ProcessHold hold;
  return hold;
}

int OpenAndLock(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder the user may not write to still allows locking an existing file.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseFileError(errno, "InstallationLock", path);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    RaiseFileError(error, "InstallationLock", path);
  }
  return fd;
}

}  // namespace

std::string InstallationLock::LockFilePath() {
  return ComponentFolder() + "/HalcyraLink.lock";
}

InstallationLock::InstallationLock() {
  ProcessHold& hold = Hold();
  std::unique_lock turn(hold.mutex);
  if (hold.depth == 0) hold.fd = OpenAndLock(LockFilePath());
  ++hold.depth;
  // Kept until the destructor.
  turn.release();
}

InstallationLock::~InstallationLock() {
  ProcessHold& hold = Hold();
  if (--hold.depth == 0) {
    // Closing the only descriptor of the open file releases the lock.
    ::close(hold.fd);
    hold.fd = -1;
  }
  hold.mutex.unlock();
}

}  // namespace halcyra::platform
