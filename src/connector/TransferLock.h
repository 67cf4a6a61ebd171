#pragma once

#include <string>

namespace halcyra::connector {

// Lets one process at a time do one kind of transfer on an installation (receiving,
// sending): an advisory lock on a lock file of the installation folder, held for the
// guard's scope and freed by the system however the process ends. Waits while
// another process holds it. Not shared between threads.
class TransferLock {
 public:
  // `file_name`: the lock file's name in the installation folder.
  explicit TransferLock(const std::string& file_name);
  ~TransferLock();
  TransferLock(const TransferLock&) = delete;
  TransferLock& operator=(const TransferLock&) = delete;

  static std::string LockFilePath(const std::string& file_name);

 private:
  int fd_ = -1;
};

}  // namespace halcyra::connector
