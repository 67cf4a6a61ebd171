#pragma once

#include <string>

namespace halcyra::settings {
class CTWSettFile;
}

// Utilities shared by the connector engine and the configuration tool.
namespace halcyra::connector::mClteUtils {

// Reverses the text and complements each Windows-1252 byte (255 - c). Its own inverse.
std::string ScrambleText(const std::string& Text);

// Scrambles a file in place. Encode only documents the caller's intent: the
// transform is the same both ways. File errors reach the caller unchanged.
void ScrambleFile(const std::string& Path, bool Encode);

// 0 when NewPassword is acceptable, else the first rule it breaks:
// 1 shorter than 6, 5 contains a blank, 4 equals the user ID, 3 equals the old
// password, 6 a character outside letters, digits and " =#/.,:;()-_+%$@",
// 7 fewer than 3 of the groups lower case, upper case, digits, special characters.
int CheckPasswordRules(const std::string& UserID, const std::string& OldPassword,
                       const std::string& NewPassword);

// The text the password dialogs show for a CheckPasswordRules code.
std::string PasswordRuleMessage(int code);

// "platform.major.minor.build" of the operating system, "0.0.0.0" when unknown.
std::string GetOSVersion();

// The sVersion setting when it is not empty, else this component's own
// "major.minor.revision".
std::string GetComponentVersion(settings::CTWSettFile& settings);

// The version compiled into the components.
std::string BuiltComponentVersion();

}  // namespace halcyra::connector::mClteUtils
