#include "platform/database/Transaction.h"

namespace halcyra::platform::database {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.BeginTrans(TransactionKind::kWrite);
}

Transaction::~Transaction() {
  if (!open_ || !connection_.InTransaction()) return;
  try {
    connection_.RollbackTrans();
  } catch (...) {
    // The error that left the scope is the one to report; closing the connection
    // ends the transaction anyway.
  }
}

void Transaction::Commit() {
  connection_.CommitTrans();
  open_ = false;
}

}  // namespace halcyra::platform::database
