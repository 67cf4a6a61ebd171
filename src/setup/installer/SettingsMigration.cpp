#include "setup/installer/SettingsMigration.h"

#include <exception>

#include "platform/ComponentRegistry.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"
#include "settings/SettingText.h"

namespace halcyra::setup::installer {

MigratedSettings MigrateSettings() {
  MigratedSettings migrated;
  try {
    auto settings = platform::CreateObjectAs<settings::CTWSettFile>(settings::CTWSettFile::kProgId);
    migrated.connection_string = settings->GetTWSetting(settings::key::kConnectionString);
    settings->SetTWSetting(settings::key::kLastBatchStatusUpd, "2000-01-01");
    settings->SetTWSetting(settings::key::kUseSavedTBSett, settings::BoolText(false));
    settings->SetTWSetting(settings::key::kPrivateBrand, "1");
    settings->DelTWSetting(settings::key::kLastSyncDate);
    migrated.settings_path = settings->SettingsPath();
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): this step's errors are cleared
  }
  return migrated;
}

}  // namespace halcyra::setup::installer
