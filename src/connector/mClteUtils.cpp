/*
 * Small connector helpers. They scramble text or a whole file through the platform byte scrambler.
 * They check a new password against the password rules and map a rule code to its text. They also
 * report the OS version and the component version, where a stored setting overrides the built one.
 */
#include "connector/mClteUtils.h"

#include <string_view>

#include "connector/ComponentVersion.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"

namespace halcyra::connector::mClteUtils {
namespace {
// Space is in this list but never counts toward a group, because CheckPasswordRules refuses spaces
// before the group check.
constexpr std::string_view kSpecialCharacters = " =#/.,:;()-_+%$@";

bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSpecial(char c) {
  return kSpecialCharacters.find(c) != std::string_view::npos;
}
}  // namespace

std::string ScrambleText(const std::string& Text) {
  return platform::DecodeCp1252(platform::ScrambleBytes(platform::EncodeCp1252(Text)));
}

void ScrambleFile(const std::string& Path, bool /*Encode*/) {
  platform::WriteFileBytes(Path, platform::ScrambleBytes(platform::ReadFileBytes(Path)));
}

int CheckPasswordRules(const std::string& UserID, const std::string& OldPassword,
                       const std::string& NewPassword) {
  // Characters, not bytes: a multi-byte character counts once.
  const std::string password = platform::EncodeCp1252(NewPassword);
  // Returns the first rule broken, in this order, so "ab cd" reports too short rather than
  // containing spaces.
  if (password.size() < 6) return platform::kPasswordTooShort;
  if (password.find(' ') != std::string::npos) return platform::kPasswordHasSpaces;
  if (NewPassword == UserID) return platform::kPasswordSameAsUser;
  if (NewPassword == OldPassword) return platform::kPasswordSameAsOld;
  bool lower = false, upper = false, digit = false, special = false;
  for (char c : NewPassword) {
    // Any character outside the four groups fails the whole password, including each byte of a
    // non-ASCII character.
    if (IsAsciiLower(c))
      lower = true;
    else if (IsAsciiUpper(c))
      upper = true;
    else if (IsAsciiDigit(c))
      digit = true;
    else if (IsSpecial(c))
      special = true;
    else
      return platform::kPasswordInvalidCharacters;
  }
  // At least three of the four groups are needed. "abc123" has two and fails; "abc12X" has three
  // and returns 0.
  if (int{lower} + int{upper} + int{digit} + int{special} < 3)
    return platform::kPasswordTooFewGroups;
  return 0;
}

std::string PasswordRuleMessage(int code) {
  for (const platform::ErrorNumber& rule :
       {platform::kPasswordTooShort, platform::kPasswordSameAsOld, platform::kPasswordSameAsUser,
        platform::kPasswordHasSpaces, platform::kPasswordInvalidCharacters,
        platform::kPasswordTooFewGroups})
    if (rule.number == code) return std::string(rule.text);
  return "Error Validating Password.";
}

std::string GetOSVersion() {
  return platform::OsVersionText();
}

std::string BuiltComponentVersion() {
  return kComponentVersion;
}

// A non-empty stored version is returned. An empty one or kSettingNotFound falls back to the built
// version, and any other automation error is rethrown.
std::string GetComponentVersion(settings::CTWSettFile& settings) {
  try {
    std::string version = settings.GetTWSetting(settings::key::kVersion);
    if (!version.empty()) return version;
  } catch (const platform::AutomationError& error) {
    if (error.number() != platform::kSettingNotFound) throw;
  }
  return BuiltComponentVersion();
}

}  // namespace halcyra::connector::mClteUtils
