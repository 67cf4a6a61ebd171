#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes libFuzzer hands a harness, as the text a reader gets from a file or a
// reply. Header-only; each harness runs on one thread.
namespace halcyra::fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace halcyra::fuzz
