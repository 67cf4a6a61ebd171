#pragma once

#include <string>

namespace halcyra::errviewer {

// Holds an exclusive advisory lock on the error report folder while one process reads,
// changes and writes the index, so that two processes storing reports at the same
// time both keep their entries. Released when the object ends.
class IndexLock {
 public:
  // Waits for the lock. File errors raise the platform's file errors.
  explicit IndexLock(const std::string& folder);
  ~IndexLock();
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;

 private:
  int fd_;
};

}  // namespace halcyra::errviewer
