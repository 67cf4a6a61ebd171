#pragma once

namespace halcyra::setup::installer {

// The title the installer's messages and its synchronization window carry.
inline constexpr const char* kInstallerMessageTitle = "Halcyra - Medora Professional";

// A first synchronization of the reference data, in English, shown in the status
// message window, ending with "Synchronization completed.". A component that cannot
// be created (error 429) counts as done. Any other error is raised with source
// "Sync" and ", Line: " and the number of the failing statement added to its
// description. A synchronization that returns false is no failure. `owner` is the
// window that owns the connection check's dialogs.
void RunFirstSynchronization(long owner);

}  // namespace halcyra::setup::installer
