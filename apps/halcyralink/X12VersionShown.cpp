#include "X12VersionShown.h"

#include "Installation.h"
#include "settings/SettingKeys.h"
#include "settings/X12Versions.h"

namespace halcyralink {

std::string X12VersionText(const std::string& value) {
  const auto* choice = halcyra::settings::X12VersionNamed(value);
  if (!choice)
    return "'" + value +
           "', which is neither 4010 nor 5010 (halcyralink configure --x12-version "
           "4010|5010)";
  return std::string(choice->value) + " (" + choice->guide + ")";
}

std::string X12VersionInUse() {
  return X12VersionText(ReadSetting(halcyra::settings::key::kX12Version));
}

}  // namespace halcyralink
