#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// A short fingerprint of a large text (FNV-1a, 64 bits, in hex), so a test can pin
// an interchange's exact bytes without keeping megabytes of expected text.
inline std::string Fingerprint(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}
