#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "settings/CTWSettFile.h"

namespace halcyra::connector {

// Server address and display name, in file order.
using ServerList = std::vector<std::pair<std::string, std::string>>;

// The connector's account and scheduling settings. Every property lives in the
// settings file: it is read when the object is created and written at once when set.
class CSettings : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlClteEng.CSettings";
  static constexpr const char* kClientAppName = "HALCYRALINK";
  static constexpr const char* kDefaultSupportSite = "www.halcyralink.com";

  // Uses the settings file in the program folder.
  CSettings();
  // Uses the given settings file object (shared with the caller).
  explicit CSettings(std::shared_ptr<settings::CTWSettFile> settings_file);

  // The stored properties; one table in CSettings.cpp gives each its key, type and
  // default, in the order they are read.
  enum class Setting {
    kServerName,
    kSSL,
    kUserName,
    kPassword,
    kAccountName,
    kLAN,
    kHangUp,
    kRunQvld,
    kCloseOnExit,
    kInterval,
    kIntervalQual,
    kSaveLogOnExit,
    kLogSize,
    kEntityType,
    kParseLoadFiles,
    kErrorReportFmt,
    kCount
  };

  const std::string& ServerName() const { return Text(Setting::kServerName); }
  void SetServerName(const std::string& value) { Store(Setting::kServerName, value); }
  bool SSL() const { return Flag(Setting::kSSL); }
  void SetSSL(bool value) { Store(Setting::kSSL, value); }
  const std::string& UserName() const { return Text(Setting::kUserName); }
  void SetUserName(const std::string& value) { Store(Setting::kUserName, value); }
  void SetPassword(const std::string& value) { Store(Setting::kPassword, value); }
  const std::string& AccountName() const { return Text(Setting::kAccountName); }
  bool LAN() const { return Flag(Setting::kLAN); }
  void SetLAN(bool value) { Store(Setting::kLAN, value); }
  bool HangUp() const { return Flag(Setting::kHangUp); }
  void SetHangUp(bool value) { Store(Setting::kHangUp, value); }
  bool RunQvld() const { return Flag(Setting::kRunQvld); }
  void SetRunQvld(bool value) { Store(Setting::kRunQvld, value); }
  bool CloseOnExit() const { return Flag(Setting::kCloseOnExit); }
  void SetCloseOnExit(bool value) { Store(Setting::kCloseOnExit, value); }
  long Interval() const { return Number(Setting::kInterval); }
  void SetInterval(long value) { Store(Setting::kInterval, value); }
  std::int16_t IntervalQual() const {
    return static_cast<std::int16_t>(Number(Setting::kIntervalQual));
  }
  void SetIntervalQual(std::int16_t value) { Store(Setting::kIntervalQual, long{value}); }
  bool SaveLogOnExit() const { return Flag(Setting::kSaveLogOnExit); }
  void SetSaveLogOnExit(bool value) { Store(Setting::kSaveLogOnExit, value); }
  long LogSize() const { return Number(Setting::kLogSize); }
  void SetLogSize(long value) { Store(Setting::kLogSize, value); }
  const std::string& EntityType() const { return Text(Setting::kEntityType); }
  bool ParseLoadFiles() const { return Flag(Setting::kParseLoadFiles); }
  void SetParseLoadFiles(bool value) { Store(Setting::kParseLoadFiles, value); }
  long ErrorReportFmt() const { return Number(Setting::kErrorReportFmt); }
  void SetErrorReportFmt(long value) { Store(Setting::kErrorReportFmt, value); }

  // The settings key of a property ("sServer" for kServerName).
  static const char* Key(Setting setting);

  // Downloads the list of interchange documents and merges it into Folders.qvl.
  bool GetIntDocuments();
  // The selectable servers of Servers.qvl.
  ServerList GetServers() const;
  // Checks locally, then asks the server; stores the new password on success.
  bool ChangePassword(const std::string& OldPassword, const std::string& NewPassword,
                      const std::string& Confirmation);

  // Engine-internal values.
  const std::string& Password() const { return Text(Setting::kPassword); }
  std::string ClientAppName() const { return kClientAppName; }
  const std::string& ComponentVersion() const { return component_version_; }
  const std::string& OSVersion() const { return os_version_; }
  bool VersionChanged() const { return version_changed_; }
  void AcknowledgeVersionChange();
  // The clearinghouse's support web address shown in messages ("sSupportSite").
  std::string SupportSite() const;

  settings::CTWSettFile& SettingsFile() const { return *settings_file_; }

 private:
  void Load();
  void LoadVersions();

  // A stored value: text for text settings, number for numbers and flags.
  struct Value {
    std::string text;
    long number = 0;
  };
  const std::string& Text(Setting setting) const { return Slot(setting).text; }
  long Number(Setting setting) const { return Slot(setting).number; }
  bool Flag(Setting setting) const { return Slot(setting).number != 0; }
  const Value& Slot(Setting setting) const { return values_[static_cast<std::size_t>(setting)]; }
  // Assigns and writes through at once.
  void Store(Setting setting, const std::string& value);
  void Store(Setting setting, bool value);
  void Store(Setting setting, long value);

  std::shared_ptr<settings::CTWSettFile> settings_file_;
  std::array<Value, static_cast<std::size_t>(Setting::kCount)> values_;

  std::string component_version_;
  std::string os_version_;
  bool version_changed_ = false;
};

}  // namespace halcyra::connector
