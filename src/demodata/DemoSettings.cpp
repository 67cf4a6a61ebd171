#include "demodata/DemoSettings.h"

#include <filesystem>

#include "demodata/ClaimsSchema.h"
#include "settings/SettingKeys.h"

namespace halcyra::demodata {

void WriteInstallationSettings(settings::CTWSettFile& settings, const std::string& database_path,
                               const DemoDataSummary& summary) {
  settings.SetTWSetting(settings::key::kConnectionString,
                        ConnectionStringFor(std::filesystem::absolute(database_path).string()));
  settings.SetTWSetting(settings::key::kDefaultIdentifier, summary.practice_identifier);
  settings.SetTWSetting(settings::key::kDefaultIdentifierType, summary.practice_identifier_type);
  settings.SetTWSetting(settings::key::kDefaultApplicationID, summary.application_id);
  settings.SetTWSetting(settings::key::kCHIdentifier, summary.clearinghouse_identifier);
  settings.SetTWSetting(settings::key::kCHIdentifierQual, summary.clearinghouse_identifier_type);
  settings.SetTWSetting(
      settings::key::kX12Version,
      summary.x12_version == x12utils::m837Data::X12Version::k5010 ? "5010" : "4010");
  // What the installer writes for a new installation; synchronization requests carry it.
  settings.SetTWSetting(settings::key::kPrivateBrand, "1");
}

}  // namespace halcyra::demodata
