#include "platform/database/DatabaseError.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "platform/AutomationError.h"

namespace halcyra::platform::database {

void RaiseDatabaseError(const std::string& description) {
  throw AutomationError(kDatabaseError, kErrorSource, description);
}

void RaiseEngineError(sqlite3* handle, int code, const std::string& context) {
  // Read first: the failed write's reason when the engine did not keep it.
  const int last_errno = errno;
  std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
  // The operating system's reason says what the engine's "disk I/O error" was.
  const int primary = code & 0xFF;
  int system_error =
      handle && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)
          ? sqlite3_system_errno(handle)
          : 0;
  // A failed commit does not record it (a write past the file size limit, EFBIG).
  if (system_error == 0 && (code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC ||
                            code == SQLITE_IOERR_TRUNCATE || code == SQLITE_IOERR_SHMSIZE))
    system_error = last_errno;
  if (system_error != 0) message += std::string(": ") + std::strerror(system_error);
  if (system_error == ENOSPC || system_error == EDQUOT || system_error == EFBIG) code = SQLITE_FULL;
  switch (code & 0xFF) {
    case SQLITE_FULL:
      message = "The disk is full (" + message + ")";
      break;
    case SQLITE_IOERR:
      message = "The database file could not be read or written (" + message + ")";
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      message = "The database is locked by another user or process (" + message + ")";
      break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      message = "The file is not a usable database (" + message + ")";
      break;
    case SQLITE_READONLY:
      message = "The database is read-only (" + message + ")";
      break;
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
