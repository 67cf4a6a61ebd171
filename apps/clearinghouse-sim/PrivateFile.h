#pragma once

#include <string>
#include <string_view>

namespace clearinghouse_sim {

// Writes the simulator's state files: readable by the owner only (0600), written to
// a temporary beside the target and renamed over it, so a reader never sees half a
// file. Not flushed to disk: these files survive a killed simulator, not a power loss
// (the counters that must survive one use halcyra::platform::ReplaceFileAtomically).
// Thread-safe. Throws std::runtime_error on failure.
void WritePrivateFile(const std::string& path, std::string_view bytes);

// Removes the temporaries a killed simulator left in folder.
void RemoveTemporaries(const std::string& folder);

}  // namespace clearinghouse_sim
