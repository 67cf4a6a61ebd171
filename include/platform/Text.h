#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halcyra::platform {

// Small text helpers every library shares: trimming, blank tests, ASCII case
// rules and splitting. Pure functions of their arguments; thread-safe.

// What Trim and IsBlank take away by default: the space alone, as the claims
// application's own Trim does.
inline constexpr std::string_view kSpace = " ";
// Blanks around text read from files and replies: spaces, tabs and line ends.
inline constexpr std::string_view kWhitespace = " \t\r\n";

// The text without any of `blanks` at either end.
std::string Trim(std::string_view text, std::string_view blanks = kSpace);
// The same as a view into `text`, for hot paths; valid as long as what it views.
std::string_view TrimmedView(std::string_view text, std::string_view blanks = kSpace);

// True when the text holds nothing but `blanks` (or nothing at all).
bool IsBlank(std::string_view text, std::string_view blanks = kSpace);

// ASCII letters in lower case; every other byte (UTF-8 sequences too) unchanged.
std::string AsciiLowerCase(std::string_view text);

// Equal but for the case of ASCII letters.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The parts between the separators, empty ones included: "a**b" by '*' gives
// "a", "", "b"; an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace halcyra::platform
