#pragma once

#include <cstdint>

namespace halcyra::x12utils::m837Data {

// The 837 Professional implementation guide an interchange follows.
enum class X12Version : std::uint8_t {
  k4010,  // 004010X098A1
  k5010,  // 005010X222A1
};

}  // namespace halcyra::x12utils::m837Data
