#pragma once

#include "platform/database/Connection.h"

namespace halcyra::platform::database {

// A write transaction for the guard's scope: begun (taking the write lock) when the
// guard is made, committed by Commit, rolled back when the scope is left without
// it, also by an exception. A rollback never hides the error that caused it.
// The connection must outlive the guard; a guard belongs to one thread.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Commits; a failed commit raises and leaves the rollback to the destructor.
  void Commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace halcyra::platform::database
