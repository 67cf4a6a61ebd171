#pragma once

#include <cstdint>
#include <string>

namespace halcyra::sync {

enum APP_LANGUAGE : std::int32_t {
  LNG_ENGLISH = 0,
  LNG_SPANISH = 1,
};

// The interactive synchronization's texts by code ("DM", "UM", "CH", "ET", "MP",
// "ICD9", "ICD10", "PC", "ES") and language. The table is built once per process, on the first
// lookup, and only read afterwards, so lookups are thread-safe. An unknown code or a
// language other than LNG_ENGLISH and LNG_SPANISH gives "".
std::string LanguageText(const std::string& code, std::int32_t language);

}  // namespace halcyra::sync
