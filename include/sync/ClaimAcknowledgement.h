#pragma once

#include <string>
#include <vector>

namespace halcyra::sync {

// What a 277CA (health care claim acknowledgement, 005010X214) says about the claims
// of one submitted interchange. Plain values; thread-safe.
struct ClaimStatusCode {  // one category:status[:entity] composite of an STC
  std::string category;   // A0 .. A8
  std::string status;     // a claim status code
  std::string entity;     // an entity identifier code, or ""
};

// The three results a claim can have here: accepted into adjudication, rejected, or
// rejected as the duplicate of a claim processed before.
enum class ClaimOutcome { kAccepted, kRejected, kDuplicate };

struct ClaimAcknowledgement {             // one 2000D loop (HL PT)
  std::string patient_control_number;     // TRN02: the claim's CLM01
  std::string action;                     // STC03: WQ accepted, U rejected
  std::vector<ClaimStatusCode> statuses;  // STC01, then STC10 and STC11 when present
  std::string payer_claim_number;         // REF*1K
  std::string trace;                      // REF*D9: the clearinghouse's trace number

  ClaimOutcome Outcome() const;
};

struct ClaimAcknowledgementSet {
  std::string control_number;  // the 277CA's own ISA13
  std::string reference;       // BHT03
  std::string batch_control;   // TRN02 of the submitter's level (2200B): the 837's ISA13
  std::vector<ClaimAcknowledgement> claims;
};

// Reads a 277CA interchange (segment texts, ISA first). Strict: raises
// acknowledgement::Malformed, with one line saying why, unless the body is a single
// 277 of the guide's shape: ISA, GS HN, ST 277, BHT, HL levels 20, 21, 19, PT each
// under a level above it, the submitter's level with TRN*2, every claim (PT) with
// TRN*2 and an STC whose composites are A-category:status, QTY counts (90 accepted,
// AA rejected) that add up to the claims listed, matching trailers. Pure.
ClaimAcknowledgementSet ReadClaimAcknowledgement(const std::vector<std::string>& segments);

}  // namespace halcyra::sync
