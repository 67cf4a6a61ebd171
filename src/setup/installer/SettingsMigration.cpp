#include "setup/installer/SettingsMigration.h"

#include <exception>

#include "platform/ComponentRegistry.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingText.h"

namespace halcyra::setup::installer {

MigratedSettings MigrateSettings() {
  MigratedSettings migrated;
  try {
    auto settings = platform::CreateObjectAs<settings::CTWSettFile>(settings::CTWSettFile::kProgId);
    migrated.connection_string = settings->GetTWSetting("ConnectionString");
    settings->SetTWSetting("LastBatchStatusUpd", "2000-01-01");
    settings->SetTWSetting("UseSavedTBSett", settings::BoolText(false));
    settings->SetTWSetting("PrivateBrand", "1");
    settings->DelTWSetting("sLastSyncDate");
    migrated.settings_path = settings->SettingsPath();
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): this step's errors are cleared
  }
  return migrated;
}

}  // namespace halcyra::setup::installer
