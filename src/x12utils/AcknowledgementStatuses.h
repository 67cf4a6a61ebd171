#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/database/Connection.h"

namespace halcyra::x12utils {

// How what the clearinghouse sends back moves a claim batch and its claims. The batch
// is the one with the highest BatchID that carries the acknowledged interchange
// control number; a number no batch carries changes nothing.
//
// Ordering rule: the statuses are those the acknowledgements give applied in their
// logical order, whatever order they arrive in: the interchange's TA1 first, then its
// 999, then every claim result (a 277CA's claims, a notification's items) in the order
// it was first received. A 997 moves nothing.
//  - The batch's first TA1 moves the batch and its waiting claims (W) to V, or to X
//    when it reports errors; then the 999 and the claim results already received for
//    that control number are applied again over it, in that order. A TA1 for a batch
//    no longer waiting (the same TA1 again, or a second one) changes nothing.
//  - A 999 accepting its sets moves nothing. Each claim of a set it rejects (or of
//    every set, when it rejects the group) becomes X; the claims of a set are read
//    from the copy of the interchange sent (Message, or Outbox). Without that copy,
//    every claim without a claim result becomes X. Each such claim gets a reason in
//    ErrorLog. Before the TA1 the 999 waits; after it, the claim results received
//    before it are applied again over it.
//  - A claim result sets the claim it names to P, X or D whatever its status,
//    or, naming no claim, every claim of the batch in V or X. Once the batch has had
//    its TA1 it becomes X when any of its claims is X, else P. Before that it stays W:
//    the error items of a rejected interchange arrive just before its TA1.
//  - Each fact is applied once. It is recorded in AppliedNotifications (by its
//    message's identity and its position there, with its rank in the logical order:
//    1 for a 999, 2 for a claim result) in the transaction that applies it, and a
//    fact already recorded changes nothing: the same acknowledgement delivered again,
//    even after a newer one, never turns a newer result back.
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

  // A 999 for the interchange `control_number`: whether it rejected the whole group,
  // the ST02 of each set it rejected, and its message's identity. False when it
  // changed nothing because it was applied before or no batch carries the number.
  bool ApplyImplementationAcknowledgement(const std::string& control_number, bool group_rejected,
                                          const std::vector<std::string>& rejected_sets,
                                          const std::string& identity);

 private:
  void EnsureLedger();
  void Record(const std::string& identity, long item, const std::string& control_number,
              const std::optional<std::string>& claim_number, long long rank);
  void RecordRejectedSets(long long batch, const std::string& control_number, bool group_rejected,
                          const std::vector<std::string>& rejected_sets,
                          const std::string& identity);
  std::vector<std::string> UnresolvedClaims(long long batch, const std::string& control);
  void AddReason(const std::string& control_number, const std::string& claim_number,
                 const std::string& message);
  // Applies every recorded fact of the control number in logical order over the
  // batch's claims and writes the statuses that end different; false when none.
  bool Replay(long long batch, const std::string& control_number);
  void SetClaims(long long batch, const std::string& claim_number, const std::string& status);
  void SettleBatch(long long batch);

  platform::database::Connection& connection_;
  bool ledger_ready_ = false;
};

}  // namespace halcyra::x12utils
