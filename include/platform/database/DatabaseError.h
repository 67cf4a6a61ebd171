#pragma once

#include <cstdint>
#include <string>

#include "platform/ErrorNumbers.h"

struct sqlite3;
struct pg_result;

namespace halcyra::platform::database {

// Errors of the database engine carry kDatabaseError (platform/ErrorNumbers.h) and a
// description that says what went wrong.
inline constexpr const char* kErrorSource = "HalcyraDatabase";

[[noreturn]] void RaiseDatabaseError(const std::string& description);
// Raises the engine's last error on the handle, prefixed by what was being done.
[[noreturn]] void RaiseEngineError(sqlite3* handle, int code, const std::string& context);
// The same for a failed PostgreSQL result: its errors read as the SQLite side's do
// where both engines have one (a unique key, a lock, a missing table or column).
[[noreturn]] void RaisePgError(const pg_result* result, const std::string& context);

}  // namespace halcyra::platform::database
