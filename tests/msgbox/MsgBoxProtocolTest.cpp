// The line format between CMsgBox and the window server.
#include "msgbox/protocol/MsgBoxProtocol.h"

#include <gtest/gtest.h>

namespace protocol = halcyra::msgbox::protocol;

TEST(MsgBoxProtocolTest, FieldsSurviveTheLineFormat) {
  const std::vector<std::vector<std::string>> cases = {
      {"1", "AddMsg", "plain", "2", "0"},
      {"tab\there", "line\nfeed", "cr\rlf\r\n", "back\\slash", "\\n literally"},
      {"", "", ""},
      {"trailing backslash\\"},
      {"Synchronization – ICD-9 ✓"},
  };
  for (const auto& fields : cases) {
    std::string line = protocol::JoinMessage(fields);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
    std::string buffer = line + "next";
    auto taken = protocol::TakeLine(buffer);
    ASSERT_TRUE(taken);
    EXPECT_EQ(protocol::SplitMessage(*taken), fields);
    EXPECT_EQ(buffer, "next");
    EXPECT_FALSE(protocol::TakeLine(buffer));
  }
}

TEST(MsgBoxProtocolTest, NumbersAreReadStrictly) {
  EXPECT_EQ(protocol::ParseDouble(protocol::FormatDouble(37.25)), 37.25);
  EXPECT_EQ(protocol::ParseInteger("-12"), -12);
  EXPECT_FALSE(protocol::ParseInteger("12x"));
  EXPECT_FALSE(protocol::ParseInteger(""));
  EXPECT_FALSE(protocol::ParseDouble("1,5"));
}
