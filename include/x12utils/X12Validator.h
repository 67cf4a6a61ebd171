#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "x12utils/X12SegmentDocument.h"

// Checks an 837 Professional interchange (004010X098A1) before it leaves, as a
// clearinghouse's front-end edits would: syntax (envelope widths, element types,
// lengths, dates, code lists), the guide's structure (required segments per loop, HL
// and LX numbering, diagnosis pointers), balancing (CLM02, other-payer amounts) and
// the common payer edits (NPI check digits, phone numbers, accident dates, future
// service dates). The rules are tables; the functions keep no state and are
// thread-safe.
namespace halcyra::x12utils {

struct X12Problem {
  std::string claim;    // CLM01 of the claim the segment belongs to, or empty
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

// The same for a finished segment document.
std::vector<X12Problem> ValidateX12(const X12SegmentDocument& document);

}  // namespace halcyra::x12utils
