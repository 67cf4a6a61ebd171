#include <gtest/gtest.h>

#include "platform/Text.h"

using namespace halcyra::platform;
using namespace std::string_view_literals;

TEST(Text, TrimTakesTheGivenBlanksFromBothEndsOnly) {
  const struct {
    std::string_view text;
    std::string_view blanks;
    std::string_view trimmed;
  } cases[] = {
      {"  a b  ", kSpace, "a b"},
      {"", kSpace, ""},
      {"    ", kSpace, ""},
      // The claims application's Trim keeps tabs and line ends.
      {"\ta\r\n", kSpace, "\ta\r\n"},
      {" \t a \r\n", kWhitespace, "a"},
      {"\n\n", kWhitespace, ""},
      {"x", kWhitespace, "x"},
      {"a\0b "sv, kSpace, "a\0b"sv},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.text, c.blanks), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(IsBlank(c.text, c.blanks), c.trimmed.empty()) << '"' << c.text << '"';
  }
}

TEST(Text, CaseRulesTouchAsciiLettersOnly) {
  EXPECT_EQ(AsciiLowerCase("QVL Dir-List.ASP 2"), "qvl dir-list.asp 2");
  // UTF-8 bytes pass through: "É" stays, so no multi-byte sequence is broken.
  EXPECT_EQ(AsciiLowerCase("CAFÉ"), "cafÉ");
  const struct {
    std::string_view a;
    std::string_view b;
    bool equal;
  } cases[] = {
      {"True", "TRUE", true}, {"true", "True", true}, {"", "", true},    {"True", "Tru", false},
      {"Tru", "True", false}, {"É", "é", false},      {"[", "{", false},  // 0x5B and 0x7B differ by
                                                                          // the case bit but are no
                                                                          // letters
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Text, SplitKeepsEmptyPartsAtBothEnds) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(Split("AK9*P*4*4*3", '*'), (Parts{"AK9", "P", "4", "4", "3"}));
  EXPECT_EQ(Split("*a**b*", '*'), (Parts{"", "a", "", "b", ""}));
  EXPECT_EQ(Split("", '*'), Parts{""});
}
