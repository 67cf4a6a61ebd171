#pragma once

#include <string>

namespace halcyra::sync {

// The local user's password as Users.Password keeps it. The text is reversed, then
// each character's Windows-1252 code c becomes the character of code
//   (c * kPasswordFactor + kPasswordOffset) mod kPasswordModulus
// (0 to 254). The factor is prime to the modulus, so codes 0 to 254 map one to one;
// code 255 shares its image with 0, which no password contains. The result has the
// input's length; "" stays "". Every program that reads Users.Password must scramble
// the entered password with these constants and compare. Thread-safe.
inline constexpr unsigned kPasswordFactor = 7;
inline constexpr unsigned kPasswordOffset = 101;
inline constexpr unsigned kPasswordModulus = 255;

// UTF-8 in and out; characters outside Windows-1252 count as "?".
std::string ScramblePassword(const std::string& Text);

}  // namespace halcyra::sync
