#include "x12utils/X12Characters.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/Text.h"

namespace halcyra::x12utils {
namespace {

constexpr std::array<bool, 256> kValueCharacters = [] {
  std::array<bool, 256> allowed{};
  for (int c = 'A'; c <= 'Z'; ++c) allowed[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) allowed[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) allowed[static_cast<std::size_t>(c)] = true;
  // Basic set punctuation, then the extended set's; "*", ":" and "~" delimit.
  for (const char c : std::string_view(" !\"&'()+,-./;?=%@[]_{}\\|<>#$"))
    allowed[static_cast<unsigned char>(c)] = true;
  return allowed;
}();

// Unaccented forms of U+00C0..U+00FF ("" for a character that is no letter).
constexpr std::array<const char*, 64> kLatin1{
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y"};

// Latin Extended-A (U+0100..U+017F) by runs: each run's first code point and letter.
struct LetterRun {
  char32_t first;
  const char* letter;
};
constexpr std::array<LetterRun, 22> kExtendedA{{
    {0x100, "A"}, {0x106, "C"},  {0x10E, "D"}, {0x112, "E"}, {0x11C, "G"}, {0x124, "H"},
    {0x128, "I"}, {0x132, "IJ"}, {0x134, "J"}, {0x136, "K"}, {0x139, "L"}, {0x143, "N"},
    {0x14C, "O"}, {0x152, "OE"}, {0x154, "R"}, {0x15A, "S"}, {0x162, "T"}, {0x168, "U"},
    {0x174, "W"}, {0x176, "Y"},  {0x179, "Z"}, {0x17F, "S"},
}};

// What stands for one code point: a letter, "" to drop it, or nullptr for a space.
const char* Replacement(char32_t code) {
  if (code >= 0xC0 && code <= 0xFF) {
    const char* letter = kLatin1[code - 0xC0];
    return *letter ? letter : nullptr;
  }
  if (code >= 0x100 && code < 0x180) {
    const char* letter = nullptr;
    for (const LetterRun& run : kExtendedA)
      if (code >= run.first) letter = run.letter;
    return letter;
  }
  if (code >= 0x300 && code < 0x370) return "";  // combining accents
  return nullptr;
}

// The code point of a UTF-8 sequence at `at` and its length; a byte that starts no
// valid sequence reads as itself with length 1 (and becomes a space).
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || lead >= 0xF8 || at + length > text.size()) return {lead, 1};
  char32_t code = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

}  // namespace

bool IsX12ValueCharacter(unsigned char c) {
  return kValueCharacters[c];
}

bool IsCleanX12Value(std::string_view value) {
  for (const char c : value)
    if (!kValueCharacters[static_cast<unsigned char>(c)]) return false;
  return value.empty() || (value.front() != ' ' && value.back() != ' ');
}

std::string CleanX12Value(std::string_view value) {
  if (IsCleanX12Value(value)) return std::string(value);
  std::string clean;
  clean.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    const auto c = static_cast<unsigned char>(value[at]);
    if (c < 0x80) {
      clean += kValueCharacters[c] ? static_cast<char>(c) : ' ';
      ++at;
      continue;
    }
    const auto [code, length] = DecodeUtf8(value, at);
    at += length;
    const char* replacement = length > 1 ? Replacement(code) : nullptr;
    clean += replacement ? replacement : " ";
  }
  return platform::Trim(clean);
}

}  // namespace halcyra::x12utils
