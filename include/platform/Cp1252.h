#pragma once

#include <string>
#include <string_view>

namespace halcyra::platform {

// How a character outside Windows-1252 is written.
enum class Unencodable {
  kQuestionMark,  // plain text: "?"
  kXmlCharRef,    // XML files: a numeric character reference "&#N;"
};

// Windows-1252 bytes to UTF-8. Lossless: the five undefined bytes map to the code
// points of the same value, so EncodeCp1252(DecodeCp1252(b)) == b for every b.
std::string DecodeCp1252(std::string_view bytes);

// Text from outside (a server's reply, a file the user gives): kept as it is when it
// is valid UTF-8, else read as Windows-1252, so "Caf\xE9" becomes "Café" rather
// than a replacement character.
std::string DecodeUtf8OrCp1252(std::string_view bytes);

// UTF-8 to Windows-1252 bytes.
std::string EncodeCp1252(std::string_view utf8,
                         Unencodable unencodable = Unencodable::kQuestionMark);

}  // namespace halcyra::platform
