#pragma once

#include <string>
#include <string_view>

#include "platform/Text.h"

// The conversions the loop builders apply to values read as text from the claims
// database. A value that cannot be converted is a type mismatch (13), which ends the
// batch like any other error.
namespace halcyra::x12utils {

// Values are trimmed of spaces, as the claims application's own Trim does.
using platform::IsBlank;
using platform::Trim;

// A whole number ("2", " 3 ", "2.0"; a fraction rounds to even). Empty or
// non-numeric text raises 13 naming `what`.
long ToWholeNumber(std::string_view text, std::string_view what);
// "0" put in front first, so empty text counts as 0.
long ToWholeNumberOrZero(std::string_view text, std::string_view what);

// "True"/"False" (any letter case) or a number, nonzero meaning true. Anything else
// raises 13 naming `what`.
bool ToBoolean(std::string_view text, std::string_view what);

// A stored date or date and time as YYYYMMDD; raises 13 naming `what` when the text
// is not a date.
std::string ToX12Date(std::string_view text, std::string_view what);

// The value's plain text with every "-", "(", ")" and space removed.
std::string PhoneDigits(std::string_view phone);

}  // namespace halcyra::x12utils
