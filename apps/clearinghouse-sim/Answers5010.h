#pragma once

#include <string>
#include <vector>

#include "ClaimReview.h"
#include "X12Envelope.h"

namespace clearinghouse_sim {

// The answers to a reviewed 005010 claim interchange, each an interchange of our own
// back to the submitter (sender and receiver swapped) in the 005010 envelope: the TA1,
// the 999 (005010X231A1) naming each transaction set's faults, and the 277CA
// (005010X214) with every claim of an accepted set. They are dated with the submitted
// group's date and time, so the same document always gets the same answers but for
// control numbers. Values taken from the document go through CleanX12Value. Plain
// functions; thread-safe.
struct ReplyControl {
  long number = 0;   // our ISA13; the group's GS06 is the same number
  std::string date;  // CCYYMMDD
  std::string time;  // HHMM
};

// Our date and time for answering `review` (the submitted GS04 and GS05).
ReplyControl ReplyFor(const InterchangeReview& review, long control_number);

// TA1 accepting the interchange, or rejecting it (TA104 "R", TA105 "022") when the
// review found envelope errors.
std::vector<std::string> Ta1Interchange(const InterchangeReview& review, const ReplyControl& reply);

// The 999: AK2 per set, IK3/IK4 per finding, IK5 A/E/R, AK9 A/E/P/R.
std::vector<std::string> ImplementationAcknowledgement(const InterchangeReview& review,
                                                       const ReplyControl& reply);

// The 277CA of the claims in accepted sets (nothing when there are none);
// `duplicates[i]` says claim i was accepted before.
std::vector<std::string> ClaimAcknowledgement(const InterchangeReview& review,
                                              const std::vector<bool>& duplicates,
                                              const ReplyControl& reply);

// The claim status (STC01 composite) of a claim finding: "A7:400", "A6:164:IL".
std::string ClaimStatusOf(const Finding& finding);

// The message (envelope XML) carrying one of these answers to `account`, dated as the
// answer is.
std::string AnswerMessage(const std::vector<std::string>& segments, const ReplyControl& reply,
                          const std::string& account);

// Our interchange and group headers back to the submitter.
InterchangeHeader ReplyInterchange(const InterchangeReview& review, const ReplyControl& reply);
GroupHeader ReplyGroup(const InterchangeReview& review, const ReplyControl& reply,
                       const std::string& functional_id, const std::string& version);
// `elements` joined by "*", trailing empty elements left off (values from the
// document must be cleaned by the caller).
std::string Segment(const std::vector<std::string>& elements);

}  // namespace clearinghouse_sim
