#include "demodata/DemoSettings.h"

#include <filesystem>

#include "demodata/ClaimsSchema.h"

namespace halcyra::demodata {

void WriteInstallationSettings(settings::CTWSettFile& settings, const std::string& database_path,
                               const DemoDataSummary& summary) {
  settings.SetTWSetting("ConnectionString",
                        ConnectionStringFor(std::filesystem::absolute(database_path).string()));
  settings.SetTWSetting("DefaultIdentifier", summary.practice_identifier);
  settings.SetTWSetting("DefaultIdentifierType", summary.practice_identifier_type);
  settings.SetTWSetting("DefaultApplicationID", summary.application_id);
  settings.SetTWSetting("CHIdentifier", summary.clearinghouse_identifier);
  settings.SetTWSetting("CHIdentifierQual", summary.clearinghouse_identifier_type);
  // What the installer writes for a new installation; synchronization requests carry it.
  settings.SetTWSetting("PrivateBrand", "1");
}

}  // namespace halcyra::demodata
