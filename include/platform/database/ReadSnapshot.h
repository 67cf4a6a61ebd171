#pragma once

#include "platform/database/Connection.h"

namespace halcyra::platform::database {

// One snapshot of the database for the guard's scope: every query of the
// connection reads the state at its first read, while other connections keep
// writing (the file is in WAL mode; on PostgreSQL, a REPEATABLE READ READ ONLY
// transaction). Ended by End or when the scope is left, also
// by an exception. Not for writing. The connection must outlive the guard; a guard
// belongs to one thread.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Connection& connection);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  // Ends the snapshot before the scope does; raises when the engine cannot.
  void End();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace halcyra::platform::database
