#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/database/Connection.h"

// Where every batch and claim stands, as the listing commands show it: each status
// with the acknowledgement that set it and the clearinghouse's reasons, a batch's
// claims counted by status ("1 of 10 claims rejected, 9 accepted"), and a duplicate's
// original where the database knows it. Reads only. Plain values; the functions keep
// no state.
namespace halcyralink {

struct ClaimState {
  std::string id;
  std::string number;
  std::string status;
  std::string set_by;  // "TA1", "notification", "999", "277CA", or empty while nothing came back
  std::vector<std::string> reasons;
  // A duplicate's original: the earliest other claim with its number that was sent.
  std::string original_batch_id;
  std::string original_batch_number;
};

struct BatchState {
  std::string id;
  std::string number;
  std::string status;
  std::string control_number;
  std::string set_by;                 // "TA1", "notification", "999", "277CA",
                                      // "999 and 277CA", or empty
  bool interchange_rejected = false;  // by the TA1
  std::vector<std::string> reasons;   // the interchange's own
  bool has_file_report = false;
  std::map<std::string, int> claim_counts;  // by status letter
  std::vector<ClaimState> claims;
};

// Every batch in BatchID order; with `with_claims` false the claims are only counted.
std::vector<BatchState> ReadBatchStates(halcyra::platform::database::Connection& connection,
                                        bool with_claims);

// "accepted", "rejected", ... for a status letter; "unknown" for any other.
std::string StatusName(const std::string& code);

// The claims counted, what matters to a clerk first: "1 of 10 claims rejected, 9
// accepted"; "no claims" for an empty batch.
std::string ClaimSummary(const BatchState& batch);

}  // namespace halcyralink
