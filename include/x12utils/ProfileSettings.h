#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "settings/CTWSettFile.h"

// The batch generator's configuration: one accessor per settings key, over the
// process-wide settings-file object that the transmission creates and releases.
// Everything here is safe to call from any thread: the object is used under one
// process-wide lock, and an accessor that reads, checks and stores (the control
// number) holds it throughout, so two threads never take the same number.
namespace halcyra::x12utils {

// The clearinghouse's interchange identifier shipped with the installation.
inline constexpr const char* kDefaultCHIdentifier = "870123456";

// Creates the process-wide settings-file object when there is none.
void EnsureSettingsFile();
// Drops it; the next EnsureSettingsFile reads the file again.
void ReleaseSettingsFile();
// The object together with the lock, held for as long as the handle lives; keep it
// short. The same thread may call the accessors meanwhile.
class LockedSettingsFile {
 public:
  settings::CTWSettFile* operator->() const { return file_.get(); }
  settings::CTWSettFile& operator*() const { return *file_; }

 private:
  friend LockedSettingsFile SettingsFile();
  LockedSettingsFile(std::unique_lock<std::recursive_mutex> lock,
                     std::shared_ptr<settings::CTWSettFile> file)
      : lock_(std::move(lock)), file_(std::move(file)) {}

  std::unique_lock<std::recursive_mutex> lock_;  // released after file_
  std::shared_ptr<settings::CTWSettFile> file_;
};

// The object; raises 91 (object not set) before EnsureSettingsFile.
LockedSettingsFile SettingsFile();

// Plain reads: a missing key raises the settings file's "Setting not found".
std::string ConnectionString();
std::string DefaultIdentifier();
std::string DefaultIdentifierType();
std::string DefaultApplicationID();
std::string sPassword();

// "4010" when the key is missing, else the stored "4010" or "5010"; any other value
// raises kInvalidSetting naming it, since building the wrong guide's claims only
// fails later at the payer.
std::string X12VersionSetting();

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
// `InterchageControlNoIndex` is also the stored setting's name: the spelling is deliberate.
std::string InterchageControlNoIndex(bool Increment);

}  // namespace halcyra::x12utils
