/*
 * Tests the conversions between UTF-8 and Windows-1252, upper-casing of UTF-8 text, ScrambleBytes,
 * and DecodeUtf8OrCp1252 for outside text. Every Windows-1252 byte must survive decoding and
 * re-encoding. Characters outside the code page become '?', or an XML character reference when
 * asked.
 */
#include <gtest/gtest.h>

#include "platform/Cp1252.h"
#include "platform/OsServices.h"
#include "platform/Utf8.h"

using namespace halcyra::platform;

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // All 256 byte values, including the undefined ones, must come back unchanged, so decoding must
  // map each of them to something encoding maps back.
  EXPECT_EQ(EncodeCp1252(DecodeCp1252(all)), all);
}

TEST(Cp1252, MapsTheSpecialCharacters) {
  struct Case {
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {"\xC3\xA9", "\xE9"},      // é
      {"\xE2\x82\xAC", "\x80"},  // €
      {"\xC5\x93", "\x9C"},      // œ
      {"\xC2\x9D", "\x9D"},      // undefined byte keeps its value
      {"A<&", "A<&"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCp1252(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(DecodeCp1252(c.bytes), c.utf8) << c.utf8;
  }
}

TEST(Cp1252, CharactersOutsideTheCodePage) {
  const std::string text = "a\xE2\x98\x83z";  // snowman U+2603
  EXPECT_EQ(EncodeCp1252(text), "a?z");
  // 9731 is the decimal form of U+2603.
  EXPECT_EQ(EncodeCp1252(text, Unencodable::kXmlCharRef), "a&#9731;z");
  EXPECT_EQ(EncodeCp1252("\xFF"), "?");  // invalid UTF-8
}

TEST(Utf8, UpperCase) {
  EXPECT_EQ(UpperCase("smith & sons <o'neil>"), "SMITH & SONS <O'NEIL>");
  EXPECT_EQ(UpperCase("jos\xC3\xA9 \xC3\xBF \xC5\xA1"), "JOS\xC3\x89 \xC5\xB8 \xC5\xA0");
  EXPECT_EQ(UpperCase("\xC3\xB7"), "\xC3\xB7");  // division sign has no upper case
}

TEST(Scramble, AbcGivesComplementedReverse) {
  // Each byte is complemented and the order reversed: 'c' 0x63 becomes 0x9C and 'a' 0x61 becomes
  // 0x9E, placed last. Applying the function twice restores any input.
  EXPECT_EQ(ScrambleBytes("abc"), std::string("\x9C\x9D\x9E"));
  EXPECT_EQ(ScrambleBytes(""), "");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ScrambleBytes(ScrambleBytes(all)), all);
}

TEST(Cp1252, OutsideTextIsUtf8WhenValidElseWindows1252) {
  struct Case {
    std::string bytes, utf8;
  } cases[] = {
      {"Caf\xE9", "Caf\xC3\xA9"},  // Windows-1252
      {"\x93quoted\x94 \x80", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},                                      // already UTF-8
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                                    // a real U+FFFD stays
      {"mixed \xC3\xA9 and \xE9", "mixed \xC3\x83\xC2\xA9 and \xC3\xA9"},  // one bad byte: all 1252
      {"", ""},
  };
  // The choice covers the whole text: one byte that is not valid UTF-8 makes the entire text read
  // as Windows-1252, so even the valid pair in the mixed case is decoded byte by byte.
  for (const auto& c : cases)
    EXPECT_EQ(halcyra::platform::DecodeUtf8OrCp1252(c.bytes), c.utf8) << c.bytes;
}
