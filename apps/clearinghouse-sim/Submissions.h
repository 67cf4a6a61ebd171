#pragma once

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
// would), and a claim number accepted before is a duplicate. Not thread-safe: the
// claim page serialises its use.
class SubmissionStore {
 public:
  explicit SubmissionStore(std::string folder);

  struct First {
    std::string digest;
    std::string reply;
  };

  std::optional<First> Find(const std::string& account, const std::string& control_number);
  bool ClaimAccepted(const std::string& account, const std::string& claim_number);
  // Written before the interchange's acknowledgements are queued.
  void Record(const std::string& account, const std::string& control_number,
              const std::string& digest, const std::string& reply,
              const std::vector<std::string>& accepted_claims);

  // A stable digest of a posted document.
  static std::string Digest(const std::string& body);

 private:
  struct Account {
    std::map<std::string, First> interchanges;
    std::set<std::string> claims;  // upper case
  };
  Account& Load(const std::string& account);

  std::string folder_;
  std::map<std::string, Account> accounts_;
};

}  // namespace clearinghouse_sim
