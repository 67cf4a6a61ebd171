#pragma once

#include <string>
#include <string_view>

namespace halcyra::platform {

// Invalid UTF-8 reads as U+FFFD, one byte at a time.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at text[pos] and advances pos past it.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t code_point);

// True when every byte sequence of text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Upper case of letters in ASCII and the Latin ranges that Windows-1252 covers;
// everything else passes through unchanged.
std::string UpperCase(std::string_view text);

}  // namespace halcyra::platform
