#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "X12Envelope.h"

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
// Set edit (rejects the transaction set): an NPI (NM109 after NM108 "XX") that is not
// ten digits.
enum class Edit {
  kEnvelope,             // a control structure: counts, control numbers, trailers
  kClaimNumberMissing,   // CLM01
  kChargesOutOfBalance,  // CLM02 against the SV102 charges
  kSubscriberIdMissing,  // NM109 of NM1*IL
  kNpiNotTenDigits,      // NM109 of an NM1 with NM108 "XX"
};

struct Finding {
  Finding(std::string segment_id, std::string element_name, std::string value, std::string text,
          Edit kind = Edit::kEnvelope)
      : segment(std::move(segment_id)),
        element(std::move(element_name)),
        data(std::move(value)),
        message(std::move(text)),
        edit(kind) {}

  std::string segment;  // "IEA", "SE", "CLM", ...
  std::string element;  // "IEA02", "CLM02", ...
  std::string data;     // the offending value
  std::string message;
  Edit edit;
  // Where a set edit found it: the segment's position in its set (ST is 1), its loop
  // ("" when not known) and the element's data element number.
  long position = 0;
  std::string loop;
  std::string element_number;
};

// An NM1's entity, name and identifier, as submitted.
struct Entity {
  std::string type;  // NM102
  std::string last;  // NM103
  std::string first;
  std::string middle;
  std::string id_qualifier;  // NM108
  std::string id;            // NM109
};

struct ReviewedClaim {
  std::string number;            // CLM01
  std::string set_control;       // ST02 of its transaction set
  std::vector<Finding> reasons;  // empty: accepted (unless a duplicate)
  std::size_t ordinal = 0;       // 1 for the interchange's first claim
  std::string total;             // CLM02
  Entity billing_provider;       // NM1*85 of its billing provider level
  Entity patient;                // NM1*QC, or the subscriber; identifier: the subscriber's
  std::string first_service;     // CCYYMMDD, the earliest DTP*472 of the claim ("" if none)
  std::string last_service;      // the latest
};

struct ReviewedSet {
  std::string control;  // ST02
  std::string code;     // ST01
  bool accepted = true;
  std::string ak5_code;  // the 997's AK5 syntax error code when rejected
  std::string why;
  std::vector<Finding> findings;  // the segments in error (set edits)
};

struct InterchangeReview {
  std::string control_number;            // ISA13 ("" when the document has none)
  std::string group_type;                // GS01
  std::string group_control;             // GS06
  std::string group_error;               // AK905 code when a group trailer is wrong
  std::vector<Finding> envelope_errors;  // ISA/IEA/GS/GE: the TA1 rejects the interchange
  std::vector<ReviewedSet> sets;
  std::vector<ReviewedClaim> claims;
  InterchangeHeader interchange;  // the submitted ISA (edition from the first GS08)
  GroupHeader group;              // the submitted first GS
  Entity submitter;               // NM1*41 of the first set
  Entity receiver;                // NM1*40 of the first set

  bool InterchangeAccepted() const { return envelope_errors.empty(); }
  bool Is5010() const { return group.version.rfind("005010", 0) == 0; }
};

InterchangeReview ReviewInterchange(const pugi::xml_node& segment_document);

// An amount in cents; nothing when it is not a plain decimal amount ("12", "-3.5").
std::optional<std::int64_t> Cents(const std::string& text);

}  // namespace clearinghouse_sim
