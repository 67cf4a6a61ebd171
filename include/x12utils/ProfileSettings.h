#pragma once

#include <memory>
#include <string>

#include "settings/CTWSettFile.h"

// The batch generator's configuration: one accessor per settings key, over the
// process-wide settings-file object that the transmission creates and releases.
namespace halcyra::x12utils {

// The clearinghouse's interchange identifier shipped with the installation.
inline constexpr const char* kDefaultCHIdentifier = "870123456";

// Creates the process-wide settings-file object when there is none.
void EnsureSettingsFile();
// Drops it; the next EnsureSettingsFile reads the file again.
void ReleaseSettingsFile();
// The object; raises 91 (object not set) before EnsureSettingsFile.
settings::CTWSettFile& SettingsFile();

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
// number in Claims when the counter's number is already used there, and with
// Increment stores the following number as the new counter. Never fails: without
// a database it uses the counter alone, without a counter it starts from 1.
// `InterchageControlNoIndex` is also the stored setting's name: the spelling is deliberate.
std::string InterchageControlNoIndex(bool Increment);

}  // namespace halcyra::x12utils
