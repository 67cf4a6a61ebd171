#include "platform/database/DatabaseError.h"

#include <sqlite3.h>

#include "platform/AutomationError.h"

namespace halcyra::platform::database {

void RaiseDatabaseError(const std::string& description) {
  throw AutomationError(kDatabaseError, kErrorSource, description);
}

void RaiseEngineError(sqlite3* handle, int code, const std::string& context) {
  std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      message = "The database is locked by another user or process (" + message + ")";
      break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      message = "The file is not a usable database (" + message + ")";
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      message = "The database cannot be written or opened (" + message + ")";
      break;
    default:
      break;
  }
  RaiseDatabaseError(context.empty() ? message : context + ": " + message);
}

}  // namespace halcyra::platform::database
