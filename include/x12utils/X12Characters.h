#pragma once

#include <string>
#include <string_view>

// The characters an X12 value may carry. Values come from the claims database as they
// were typed: a delimiter in an address splits its segment, a line break in a note
// ends up inside NTE, and accented letters are outside the character sets payers
// accept. Free functions without state: thread-safe.
namespace halcyra::x12utils {

// True for a byte of the X12 basic or extended character set that is not one of the
// delimiters this system writes ("*", ":", "~"). Letters of either case count.
bool IsX12ValueCharacter(unsigned char c);

// `value` (UTF-8) as X12 can carry it: delimiters, control characters and characters
// outside the basic and extended sets become a space, Latin letters with accents their
// unaccented upper-case forms ("JOSÉ NÚÑEZ" -> "JOSE NUNEZ", "ß" -> "SS"), combining
// accents are dropped; then surrounding spaces are trimmed.
std::string CleanX12Value(std::string_view value);

// True when CleanX12Value would return `value` unchanged.
bool IsCleanX12Value(std::string_view value);

}  // namespace halcyra::x12utils
