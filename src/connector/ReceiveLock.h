#pragma once

#include <string>

#include "connector/TransferLock.h"

namespace halcyra::connector {

// Lets one receiver at a time work on an installation: two runs would fetch the same
// messages and save each twice, and both rewrite PendMrkDown.qvl. The TransferLock
// "PendMrkDown.lock".
class ReceiveLock : public TransferLock {
 public:
  static constexpr const char* kFileName = "PendMrkDown.lock";
  ReceiveLock() : TransferLock(kFileName) {}

  static std::string LockFilePath() { return TransferLock::LockFilePath(kFileName); }
};

}  // namespace halcyra::connector
