#pragma once

#include "platform/database/Connection.h"

namespace halcyra::sync {

// The writes of one apply operation. Unlike an all-or-nothing guard, what was written
// is committed on success, on a cancel and before an error is reported, so records
// applied before an error stay; it is rolled back only when the commit itself fails
// or the owner leaves another way (a crash loses the uncommitted rows, never half a
// statement).
class ApplyTransaction {
 public:
  explicit ApplyTransaction(platform::database::Connection& connection) : connection_(connection) {
    connection_.BeginTrans();
  }
  ~ApplyTransaction() {
    if (connection_.InTransaction()) {
      try {
        connection_.RollbackTrans();
      } catch (...) {
        // the connection reports nothing more from a destructor
      }
    }
  }
  ApplyTransaction(const ApplyTransaction&) = delete;
  ApplyTransaction& operator=(const ApplyTransaction&) = delete;

  void Commit() { connection_.CommitTrans(); }

  // Before the caller's error is passed on: a failing commit must not hide it.
  void CommitQuietly() noexcept {
    try {
      connection_.CommitTrans();
    } catch (...) {
      // rolled back by the destructor; the original error is the one reported
    }
  }

  // Runs body (returning false when cancelled) and commits whatever it wrote.
  template <class Body>
  static bool Run(platform::database::Connection& connection, Body&& body) {
    ApplyTransaction transaction(connection);
    bool finished = false;
    try {
      finished = body();
    } catch (...) {
      transaction.CommitQuietly();
      throw;
    }
    transaction.Commit();
    return finished;
  }

 private:
  platform::database::Connection& connection_;
};

}  // namespace halcyra::sync
