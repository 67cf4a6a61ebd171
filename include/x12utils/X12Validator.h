#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "x12utils/X12SegmentDocument.h"

// Checks an 837 Professional interchange (004010X098A1 or 005010X222A1) before it
// leaves, as a payer's front end would, and a received 999 (005010X231A1) or 277CA
// (005010X214) against its guide; GS08 chooses the guide. One engine walks the
// guide's table (loops with their segments in order, repeats, required and
// situational segments, loops and elements, element types, lengths and code lists,
// X12 syntax notes) and reports segments out of order or without a place, missing
// loops and segments, and bad values; the checks no table expresses are named ones:
// envelope counts and control numbers, HL numbering and parents, line numbers,
// diagnosis pointers, balancing (claim charge, line adjudication, each other payer's
// paid amount, purchased services), dates, NPI check digits, phone numbers and ZIP
// codes; for the acknowledgements, their counts and verdicts against what they
// answer. The functions keep no state between calls and are thread-safe.
namespace halcyra::x12utils {

struct X12Problem {
  std::string claim;    // the claim the segment belongs to (CLM01, a 277CA's TRN02), or empty
  std::string loop;     // "2300", or "ISA" for the envelope
  std::string segment;  // the segment ID and its number in the interchange, "CLM (23)"
  std::string element;  // "CLM02", or empty for a whole segment
  std::string what;     // what is wrong

  // "claim CN-1, loop 2300, CLM (23), CLM02: ..." on one line.
  std::string Line() const;
};

// The problems of an interchange in X12 text (delimiters from ISA; line breaks
// after segment terminators are allowed), in the order found. Empty when it passes.
std::vector<X12Problem> ValidateX12(std::string_view text);

// What `text` is checked as, for a person: "the 999 Implementation Acknowledgment
// guide 005010X231A1", saying so when GS08 names a guide this validator does not know
// (the 837 Professional 004010X098A1 is then applied); "" when it starts with no ISA.
std::string CheckedAs(std::string_view text);

// The same for a finished segment document.
std::vector<X12Problem> ValidateX12(const X12SegmentDocument& document);

}  // namespace halcyra::x12utils
