#include "platform/database/ReadSnapshot.h"

namespace halcyra::platform::database {

ReadSnapshot::ReadSnapshot(Connection& connection) : connection_(connection) {
  connection_.BeginTrans(TransactionKind::kReadSnapshot);
}

ReadSnapshot::~ReadSnapshot() {
  if (!open_ || !connection_.InTransaction()) return;
  try {
    connection_.RollbackTrans();
  } catch (...) {
    // Nothing was written; closing the connection ends the snapshot anyway.
  }
}

void ReadSnapshot::End() {
  if (!open_) return;
  open_ = false;
  connection_.CommitTrans();
}

}  // namespace halcyra::platform::database
