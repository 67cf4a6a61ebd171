#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/database/Connection.h"

namespace halcyra::x12utils {

// The claims of some transaction sets of an interchange the practice sent, read from
// the copy the database keeps of its document (Message once sent, Outbox while
// queued): ST02 -> the CLM01 of every claim inside, in order. `found` is false when
// no copy of the batch's document carries this interchange control number.
struct SentClaims {
  bool found = false;
  std::map<std::string, std::vector<std::string>> claims_by_set;
};

// Reads on the caller's connection (not owned); not thread-safe.
SentClaims ClaimsOfSentSets(platform::database::Connection& connection, long long batch,
                            const std::string& control_number,
                            const std::vector<std::string>& sets);

}  // namespace halcyra::x12utils
