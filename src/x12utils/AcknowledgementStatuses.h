#pragma once

#include <string>

#include "platform/database/Connection.h"

namespace halcyra::x12utils {

// How what the clearinghouse sends back moves a claim batch and its claims. The batch
// is the one with the highest BatchID that carries the acknowledged interchange
// control number; a number no batch carries changes nothing.
//
// Ordering rule: the statuses are those the acknowledgements give applied in their
// logical order, whatever order they arrive in: the interchange's TA1 first, then
// every notification item in the order it was first received. A 997 moves nothing.
//  - The batch's first TA1 moves the batch and its waiting claims (W) to V, or to X
//    when it reports errors; then the items already received for that control number
//    are applied again over it, in order. A TA1 for a batch no longer waiting (the
//    same TA1 again, or a second one) changes nothing.
//  - A notification item sets the claim it names to P, X or D whatever its status,
//    or, naming no claim, every claim of the batch in V or X. Once the batch has had
//    its TA1 it becomes X when any of its claims is X, else P. Before that it stays W:
//    the error items of a rejected interchange arrive just before its TA1.
//  - Each item is applied once. It is recorded in AppliedNotifications (by its
//    message's identity and its position there) in the transaction that applies it,
//    and an item already recorded changes nothing: the same notification delivered
//    again, even after a newer one, never turns a newer result back.
// A status (and its StatusDate) is written only when it changes, and each fact is
// one transaction, so a process killed anywhere leaves the statuses of the facts
// applied before it; the unacknowledged message comes again and finishes the rest.
//
// Values from the clearinghouse reach the database only as parameters. Works on the
// caller's connection, which it does not own; not thread-safe (one connection, one
// thread). Two processes serialise through the database's write lock.
class AcknowledgementStatuses {
 public:
  explicit AcknowledgementStatuses(platform::database::Connection& connection)
      : connection_(connection) {}

  // A TA1 for the interchange `control_number`, with its error count.
  void ApplyTransAcknowledgement(const std::string& control_number, long errors);

  // One notification item: its interchange, the claim it names ("" for all), its
  // stored code (0 accepted, 1 rejected, 2 duplicate) and its origin. False when it
  // changed nothing because it was applied before or no batch carries the number.
  bool ApplyNotificationItem(const std::string& control_number, const std::string& claim_number,
                             long code, const std::string& identity, long item);

 private:
  void EnsureLedger();
  void SetClaims(long long batch, const std::string& claim_number, const std::string& status);
  void SettleBatch(long long batch);

  platform::database::Connection& connection_;
  bool ledger_ready_ = false;
};

}  // namespace halcyra::x12utils
