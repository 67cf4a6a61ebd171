#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace clearinghouse_sim {

// The claim interchanges each account has submitted, kept in the state folder as
// "submissions/ACCOUNT/ISA13.xml": a digest of the posted document, the reply it got
// and the claim numbers it had accepted. A document posted again under the same
// ISA13 gets the first reply and is not processed again (as an idempotency key
// would), and a claim number accepted before is a duplicate.
//
// A record is written with the acknowledgements of its interchange, under the
// MsgIDs reserved for them, before any of them is queued, and loses them once they
// all are (Finished): so a server killed between the two queues them at its next
// start (Unfinished), and a submission never stands without its answers. Not
// thread-safe: the claim page serialises its use.
class SubmissionStore {
 public:
  explicit SubmissionStore(std::string folder);

  struct First {
    std::string digest;
    std::string reply;
  };

  std::optional<First> Find(const std::string& account, const std::string& control_number);
  bool ClaimAccepted(const std::string& account, const std::string& claim_number);
  struct QueuedMessage {
    std::int64_t id = 0;
    std::string envelope_xml;
  };
  // Written before the interchange's acknowledgements (`pending`) are queued.
  void Record(const std::string& account, const std::string& control_number,
              const std::string& digest, const std::string& reply,
              const std::vector<std::string>& accepted_claims,
              const std::vector<QueuedMessage>& pending);
  // Every acknowledgement of the record is queued: it keeps only the rest.
  void Finished(const std::string& account, const std::string& control_number);

  struct Unfinished {
    std::string account;
    std::string control_number;
    std::vector<QueuedMessage> pending;
  };
  // The records of every account whose acknowledgements may not all be queued.
  std::vector<Unfinished> UnfinishedRecords();

  // A stable digest of a posted document.
  static std::string Digest(const std::string& body);

 private:
  struct Account {
    std::map<std::string, First> interchanges;
    std::set<std::string> claims;                               // upper case
    std::map<std::string, std::vector<QueuedMessage>> pending;  // by ISA13
  };
  Account& Load(const std::string& account);
  void Write(const std::string& account, const std::string& control_number,
             const std::vector<std::string>& accepted_claims,
             const std::vector<QueuedMessage>& pending);

  std::string folder_;
  std::map<std::string, Account> accounts_;
};

}  // namespace clearinghouse_sim
