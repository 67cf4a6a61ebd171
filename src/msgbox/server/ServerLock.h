#pragma once

#include <string>

namespace halcyra::msgbox::server {

// The lock beside the socket that one server holds for its life. A server that finds
// it taken waits a little for an ending server to let go, and gives up when another
// server answers on the socket.
class ServerLock {
 public:
  explicit ServerLock(std::string socket_path);
  ~ServerLock();
  ServerLock(const ServerLock&) = delete;
  ServerLock& operator=(const ServerLock&) = delete;

  // False when another server serves the socket.
  bool Acquire();
  void Release();

 private:
  std::string socket_path_;
  int fd_ = -1;
};

}  // namespace halcyra::msgbox::server
