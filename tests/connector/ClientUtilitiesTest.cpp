#include <gtest/gtest.h>

#include <regex>

#include "InstallationHome.h"
#include "TempFolder.h"
#include "connector/mClteUtils.h"
#include "connector/mUUID.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "settings/CTWSettFile.h"

using namespace halcyra::connector;
using namespace halcyra::platform;
using namespace halcyra::settings;
using namespace halcyra::connector::mClteUtils;

TEST(ScrambleText, ReversesAndComplements) {
  EXPECT_EQ(EncodeCp1252(ScrambleText("abc")), std::string("\x9C\x9D\x9E"));
  EXPECT_EQ(ScrambleText(""), "");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = DecodeCp1252(all);
  EXPECT_EQ(ScrambleText(ScrambleText(text)), text);
}

TEST(ScrambleFile, WorksInPlaceOnTheBytesAndPassesFileErrorsOn) {
  TempFolder temp;
  const std::string path = temp.File("Folders.qvl");
  WriteTextFile(path, "<Documents Name=\"Jos\xC3\xA9\"/>");
  const std::string plain = ReadFileBytes(path);
  ScrambleFile(path, true);
  EXPECT_EQ(ReadFileBytes(path), ScrambleBytes(plain));
  ScrambleFile(path, false);
  EXPECT_EQ(ReadFileBytes(path), plain);
  try {
    ScrambleFile(temp.File("missing.qvl"), false);
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kFileNotFound);
  }
}

TEST(CheckPasswordRules, CodesInRuleOrder) {
  struct Case {
    std::string user, old_password, new_password;
    int code;
  } cases[] = {
      {"user1", "Old$pass1", "aB3$xy", 0},     // four groups
      {"user1", "Old$pass1", "abcdef", 7},     // one group
      {"user1", "Old$pass1", "abcDEF", 7},     // two groups
      {"user1", "Old$pass1", "abcDE1", 0},     // three groups
      {"user1", "Old$pass1", "ab cD1", 5},     // blank wins over the group rule
      {"user1", "Old$pass1", "aB3!xy", 6},     // "!" is not allowed
      {"user1", "Old$pass1", "aB3", 1},        // too short
      {"user1", "Old$pass1", "a b", 1},        // length is checked first
      {"Admin1X", "Old$pass1", "Admin1X", 4},  // equals the user ID
      {"Admin1X", "Old$pass1", "admin1X", 0},  // differs in case: not code 4
      {"user1", "Old$pass1", "Old$pass1", 3},  // equals the old password
      {"user1", "x", "a=#/.,:;()-_+%$@1", 0},  // every special character
      {"user1", "x",
       "\xC3\xA9"
       "abcD1",
       6},  // é is not ASCII
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckPasswordRules(c.user, c.old_password, c.new_password), c.code) << c.new_password;
}

TEST(CheckPasswordRules, Messages) {
  EXPECT_EQ(PasswordRuleMessage(5), "Passwords can not contain white spaces.");
  EXPECT_EQ(PasswordRuleMessage(2), "Error Validating Password.");
}

TEST(ComponentVersion, SettingWinsOverTheBuiltVersion) {
  InstallationHome home;
  CTWSettFile settings;
  EXPECT_TRUE(std::regex_match(GetComponentVersion(settings), std::regex(R"(\d+\.\d+\.\d+)")));
  settings.SetTWSetting("sVersion", "");
  EXPECT_EQ(GetComponentVersion(settings), BuiltComponentVersion());
  settings.SetTWSetting("sVersion", "2.5.7");
  EXPECT_EQ(GetComponentVersion(settings), "2.5.7");
}

TEST(Versions, OsVersionAndToken) {
  EXPECT_TRUE(std::regex_match(GetOSVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
  EXPECT_EQ(mUUID::NewToken().size(), 36u);
}
