#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/database/DatabaseError.h"

// Internal to the database library.
namespace halcyra::platform::database::detail {

// The bytes a writer hands over, counted against the size it announced for a value
// (`what`: table.column). A plain counter; one per value, on one thread.
class AnnouncedSize {
 public:
  AnnouncedSize(std::size_t size, std::string what) : size_(size), what_(std::move(what)) {}

  // Counts a piece; raises when it goes past the size. Returns where it starts.
  std::size_t Take(std::size_t bytes) {
    if (bytes > size_ - taken_)
      RaiseDatabaseError("More than the " + std::to_string(size_) + " bytes announced for " +
                         what_);
    taken_ += bytes;
    return taken_ - bytes;
  }
  // Raises when fewer bytes came than announced.
  void CheckComplete() const {
    if (taken_ != size_)
      RaiseDatabaseError("Only " + std::to_string(taken_) + " of the " + std::to_string(size_) +
                         " bytes announced for " + what_ + " were written");
  }
  const std::string& What() const { return what_; }

 private:
  std::size_t size_;
  std::string what_;
  std::size_t taken_ = 0;
};

}  // namespace halcyra::platform::database::detail
