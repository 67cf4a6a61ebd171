#pragma once

#include <string>

namespace halcyra::settings {

// The values the X12Version setting takes and the 837 Professional guide each stands
// for. The first is what a missing setting means. Constant data: thread-safe.
struct X12VersionChoice {
  const char* value;
  const char* guide;
};

inline constexpr X12VersionChoice kX12Versions[] = {{"4010", "004010X098A1"},
                                                    {"5010", "005010X222A1"}};

// The choice a stored value names (a missing one is stored as ""), or nullptr when it
// names none.
inline const X12VersionChoice* X12VersionNamed(const std::string& stored) {
  if (stored.empty()) return &kX12Versions[0];
  for (const X12VersionChoice& choice : kX12Versions)
    if (stored == choice.value) return &choice;
  return nullptr;
}

}  // namespace halcyra::settings
