#include "connector/mClteUtils.h"

#include <string_view>

#include "platform/AutomationError.h"
#include "settings/CTWSettFile.h"
#include "connector/ComponentVersion.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"

namespace halcyra::mClteUtils {
namespace {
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
  return DecodeCp1252(ScrambleBytes(EncodeCp1252(Text)));
}

void ScrambleFile(const std::string& Path, bool /*Encode*/) {
  WriteFileBytes(Path, ScrambleBytes(ReadFileBytes(Path)));
}

int CheckPasswordRules(const std::string& UserID, const std::string& OldPassword,
                       const std::string& NewPassword) {
  // Characters, not bytes: a multi-byte character counts once.
  const std::string password = EncodeCp1252(NewPassword);
  if (password.size() < 6) return 1;
  if (password.find(' ') != std::string::npos) return 5;
  if (NewPassword == UserID) return 4;
  if (NewPassword == OldPassword) return 3;
  bool lower = false, upper = false, digit = false, special = false;
  for (char c : NewPassword) {
    if (IsAsciiLower(c))
      lower = true;
    else if (IsAsciiUpper(c))
      upper = true;
    else if (IsAsciiDigit(c))
      digit = true;
    else if (IsSpecial(c))
      special = true;
    else
      return 6;
  }
  if (int{lower} + int{upper} + int{digit} + int{special} < 3) return 7;
  return 0;
}

std::string PasswordRuleMessage(int code) {
  switch (code) {
    case 1:
      return "The new password must contain at least 6 characters.";
    case 3:
      return "The new password must be different than the old one.";
    case 4:
      return "The new password must be different than the User ID.";
    case 5:
      return "Passwords can not contain white spaces.";
    case 6:
      return "The new password contains invalid characters.";
    case 7:
      return "The new password must contain characters \r\nfrom 3 of the following Groups: "
             "\r\nlower case, upper case, numbers and special characters.";
    default:
      return "Error Validating Password.";
  }
}

std::string GetOSVersion() {
  return OsVersionText();
}

std::string BuiltComponentVersion() {
  return kComponentVersion;
}

std::string GetComponentVersion(CTWSettFile& settings) {
  try {
    std::string version = settings.GetTWSetting("sVersion");
    if (!version.empty()) return version;
  } catch (const AutomationError& error) {
    if (error.number() != CTWSettFile::kSettingNotFound) throw;
  }
  return BuiltComponentVersion();
}

}  // namespace halcyra::mClteUtils
