#pragma once

#include <string>

#include "sync/ClaimAcknowledgement.h"

namespace halcyra::sync {

// Words for the codes of a claim acknowledgement, for the people who read the claim's
// reason: category codes A0 to A8, the claim status codes the clearinghouse uses and
// common others, and the entity codes of the parties a status can name. An unknown
// code reads "status code NNN" (or "entity NN"). Pure; thread-safe.
std::string CategoryText(const std::string& category);
std::string StatusText(const std::string& status);
std::string EntityText(const std::string& entity);

// The reason stored with a claim: its category in words, then each status code (with
// the entity it names), then the payer's claim number when there is one. At most a
// few hundred characters; the caller cuts it to its column.
std::string ClaimReason(const ClaimAcknowledgement& claim);

}  // namespace halcyra::sync
