#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace halcyra::db {

// Errors of the database engine carry the number the data access layer reports for
// them (E_FAIL) and a description that says what went wrong.
inline constexpr std::int32_t kDatabaseError = static_cast<std::int32_t>(0x80004005u);
// A field name that the recordset does not have.
inline constexpr std::int32_t kItemNotFound = 3265;
// An operation the recordset's cursor does not allow (moving back on forward-only).
inline constexpr std::int32_t kOperationNotAllowed = 3219;

inline constexpr const char* kErrorSource = "HalcyraDatabase";

[[noreturn]] void RaiseDatabaseError(const std::string& description);
// Raises the engine's last error on the handle, prefixed by what was being done.
[[noreturn]] void RaiseEngineError(sqlite3* handle, int code, const std::string& context);

}  // namespace halcyra::db
