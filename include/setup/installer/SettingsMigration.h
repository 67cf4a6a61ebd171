#pragma once

#include <string>

namespace halcyra::setup::installer {

// What the rest of the installation needs from the settings file.
struct MigratedSettings {
  std::string connection_string;
  std::string settings_path;  // the file in use, after it was resolved
};

// Adjusts the installation's settings file (the components' own, through
// TWSettFile.CTWSettFile) for the new components: the batch status check starts
// over, saved toolbar settings are not used, the private brand is on, and the last
// synchronization date is forgotten. Errors are ignored: whatever was read before
// the first one is returned.
MigratedSettings MigrateSettings();

}  // namespace halcyra::setup::installer
