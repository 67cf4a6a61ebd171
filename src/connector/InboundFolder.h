#pragma once

#include <set>
#include <string>

// Placing received files in an inbound folder. A file is written under a hidden
// temporary name of this receiver and then moved to its final name, never over a
// file that is already there, so nobody sees half a file and nothing is lost.
namespace halcyra::connector::inbound_folder {

// A fresh temporary name (".halcyra-recv-PID-N.part"), unique within the process.
std::string TemporaryName();

// True when `name` has the form TemporaryName gives (of any process).
bool IsTemporaryName(const std::string& name);

// True when a file or link of that name is in the folder (folder ends with "/").
bool Taken(const std::string& folder, const std::string& name);

// True when folder + name lies directly inside the folder.
bool Inside(const std::string& folder, const std::string& name);

// Moves folder + temp to folder + name, or to the first free numbered form of the
// name when it is taken; returns the name used. File errors are raised.
std::string MoveIntoPlace(const std::string& folder, const std::string& temp,
                          const std::string& name);

// Puts everything written to the file systems of these folders on disk (and the
// installation folder's), so nothing is acknowledged that a power loss could take.
void FlushToDisk(const std::set<std::string>& folders);

// Removes the temporaries that a receiver stopped mid-message left in the folder.
// Only while no other receiver of the installation runs (ReceiveLock).
void RemoveTemporaries(const std::string& folder);

}  // namespace halcyra::connector::inbound_folder
