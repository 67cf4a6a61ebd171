#include "msgbox/server/ServerLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "msgbox/protocol/MsgBoxProtocol.h"

namespace halcyra::msgbox::server {

ServerLock::ServerLock(std::string socket_path) : socket_path_(std::move(socket_path)) {}

ServerLock::~ServerLock() {
  Release();
}

bool ServerLock::Acquire() {
  fd_ = open(protocol::LockPath(socket_path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
             0600);
  if (fd_ < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    int live = protocol::TryConnect(socket_path_);
    if (live >= 0 || std::chrono::steady_clock::now() > deadline) {
      if (live >= 0) close(live);
      Release();
      return false;
    }
    // The holder is ending: it closed its socket and is about to let go of the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ServerLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace halcyra::msgbox::server
