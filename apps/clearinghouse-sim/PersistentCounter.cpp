#include "PersistentCounter.h"

#include <algorithm>

#include "platform/FileIo.h"

namespace clearinghouse_sim {

PersistentCounter::PersistentCounter(std::string path, std::int64_t at_least, std::int64_t block)
    : path_(std::move(path)), block_(block) {
  std::int64_t stored = 0;
  if (halcyra::platform::FileExists(path_)) {
    try {
      stored = std::stoll(halcyra::platform::ReadFileBytes(path_));
    } catch (const std::exception&) {
      // unreadable: fall back on what is on disk
    }
  }
  next_ = reserved_end_ = std::max({stored, at_least, std::int64_t{1}});
}

void PersistentCounter::Reserve(std::int64_t count) {
  std::int64_t end = next_ + std::max(block_, count);
  halcyra::platform::ReplaceFileAtomically(path_, std::to_string(end) + "\n", 0600);
  reserved_end_ = end;
}

std::int64_t PersistentCounter::Take(std::int64_t count) {
  std::lock_guard lock(mutex_);
  if (next_ + count > reserved_end_) Reserve(count);
  std::int64_t first = next_;
  next_ += count;
  return first;
}

}  // namespace clearinghouse_sim
