#pragma once

#include <string>

namespace halcyra::platform {

// Folder of the platform library itself (where components.reg lives).
std::string PlatformLibraryFolder();

// The components' own folder: HALCYRA_HOME when set, else the folder of the
// libraries. Settings.tws, Folders.qvl and the other per-installation files live here.
std::string ComponentFolder();

}  // namespace halcyra::platform
