#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace clearinghouse_sim {

// A number sequence that never hands out a number twice, across restarts and kill -9.
// The file holds the first number not yet reserved; numbers are reserved in blocks,
// the file rewritten durably (fsync) once per block, and a restart continues after
// the last reserved block. A crash loses the rest of a block: numbers may skip, never
// repeat. Thread-safe.
class PersistentCounter {
 public:
  // `at_least`: the first number to use when the file is missing or behind (ids
  // already on disk from before the file existed).
  PersistentCounter(std::string path, std::int64_t at_least, std::int64_t block = 1000);

  std::int64_t Next() { return Take(1); }
  // The first of `count` consecutive numbers.
  std::int64_t Take(std::int64_t count);

 private:
  void Reserve(std::int64_t count);

  std::string path_;
  std::int64_t block_;
  std::mutex mutex_;
  std::int64_t next_ = 1;
  std::int64_t reserved_end_ = 1;  // first number not covered by the file
};

}  // namespace clearinghouse_sim
