#pragma once

#include <memory>
#include <string>

#include "settings/CTWSettFile.h"

// The batch generator's configuration: one accessor per settings key, over the
// process-wide settings-file object that the transmission creates and releases.
namespace halcyra::profile {

// The clearinghouse's interchange identifier shipped with the installation.
inline constexpr const char* kDefaultCHIdentifier = "870123456";

// Creates the process-wide settings-file object when there is none.
void EnsureSettingsFile();
// Drops it; the next EnsureSettingsFile reads the file again.
void ReleaseSettingsFile();
// The object; raises 91 (object not set) before EnsureSettingsFile.
CTWSettFile& SettingsFile();

// Plain reads: a missing key raises the settings file's "Setting not found".
std::string ConnectionString();
std::string DefaultIdentifier();
std::string DefaultIdentifierType();
std::string DefaultApplicationID();
std::string sPassword();

// Defaulting reads: a missing or unusable value stores the default and returns it.
long DocProcAttempts();
std::string CHIdentifier();
// Missing: looked up as the IdentifierType of the Entities row whose ETIN is
// CHIdentifier (empty when there is none), then stored.
std::string CHIdentifierQual();

// The next interchange control number, nine digits. It moves past the highest
// number in Claims when the counter's number is already used there, and past the
// highest number the database has seen at all (claims, batch rows, the newest
// queued and sent interchanges), so that a restored, copied or lost settings file
// never brings a number back. With Increment it stores the following number as the
// new counter, holding the installation's lock (InstallationLock) meanwhile.
// Without a database it uses the counter alone, without a counter it starts from 1;
// it fails only when the installation's lock file cannot be opened.
std::string InterchageControlNoIndex(bool Increment);

}  // namespace halcyra::profile
