#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace clearinghouse_sim {

// What the clearinghouse finds in a posted claim interchange (an X12 segment
// document), before it looks at claim numbers it has seen: the envelope's counts and
// control numbers, each transaction set's trailer, and the claim edits below. The
// same document always gives the same review; segments are read by name, so an 837
// of 004010X098A1 and one of 005010X222A1 get the same edits. Plain values;
// thread-safe.
//
// Claim edits (each failing one is a reason; a claim with a reason is rejected):
//   CLM01 missing;  CLM02 differs from the sum of the claim's SV102 charges;
//   the subscriber's identifier (NM109 of NM1*IL) missing.
struct Finding {
  std::string segment;  // "IEA", "SE", "CLM", ...
  std::string element;  // "IEA02", "CLM02", ...
  std::string data;     // the offending value
  std::string message;
};

struct ReviewedClaim {
  std::string number;            // CLM01
  std::string set_control;       // ST02 of its transaction set
  std::vector<Finding> reasons;  // empty: accepted (unless a duplicate)
};

struct ReviewedSet {
  std::string control;  // ST02
  std::string code;     // ST01
  bool accepted = true;
  std::string ak5_code;  // the 997's AK5 syntax error code when rejected
  std::string why;
};

struct InterchangeReview {
  std::string control_number;            // ISA13 ("" when the document has none)
  std::string group_type;                // GS01
  std::string group_control;             // GS06
  std::vector<Finding> envelope_errors;  // ISA/IEA/GS/GE: the TA1 rejects the interchange
  std::vector<ReviewedSet> sets;
  std::vector<ReviewedClaim> claims;

  bool InterchangeAccepted() const { return envelope_errors.empty(); }
};

InterchangeReview ReviewInterchange(const pugi::xml_node& segment_document);

}  // namespace clearinghouse_sim
