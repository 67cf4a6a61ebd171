#pragma once

#include <string>

namespace halcyra::settings {

// Conversions between stored setting texts and values: booleans are "True" or
// "False", numbers decimal digits with an optional sign. A text that does not convert raises a type
// mismatch naming the key; a number out of range raises an overflow.
bool SettingToBool(const std::string& text, const std::string& key);
long SettingToLong(const std::string& text, const std::string& key);
std::string BoolText(bool value);

}  // namespace halcyra::settings
