#pragma once

#include <string>

namespace halcyra::connector {

// Lets one receiver at a time work on an installation: two runs would fetch the same
// messages and save each twice, and both rewrite PendMrkDown.qvl. An advisory lock
// on "PendMrkDown.lock" in the installation folder, held for the guard's scope and
// freed by the system however the process ends. Waits while another process holds
// it. Not shared between threads.
class ReceiveLock {
 public:
  ReceiveLock();
  ~ReceiveLock();
  ReceiveLock(const ReceiveLock&) = delete;
  ReceiveLock& operator=(const ReceiveLock&) = delete;

  static std::string LockFilePath();

 private:
  int fd_ = -1;
};

}  // namespace halcyra::connector
