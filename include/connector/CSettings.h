#pragma once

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

  const std::string& ServerName() const { return server_name_; }
  void SetServerName(const std::string& value);
  bool SSL() const { return ssl_; }
  void SetSSL(bool value);
  const std::string& UserName() const { return user_name_; }
  void SetUserName(const std::string& value);
  void SetPassword(const std::string& value);
  const std::string& AccountName() const { return account_name_; }
  bool LAN() const { return lan_; }
  void SetLAN(bool value);
  bool HangUp() const { return hang_up_; }
  void SetHangUp(bool value);
  bool RunQvld() const { return run_qvld_; }
  void SetRunQvld(bool value);
  bool CloseOnExit() const { return close_on_exit_; }
  void SetCloseOnExit(bool value);
  long Interval() const { return interval_; }
  void SetInterval(long value);
  std::int16_t IntervalQual() const { return interval_qual_; }
  void SetIntervalQual(std::int16_t value);
  bool SaveLogOnExit() const { return save_log_on_exit_; }
  void SetSaveLogOnExit(bool value);
  long LogSize() const { return log_size_; }
  void SetLogSize(long value);
  const std::string& EntityType() const { return entity_type_; }
  bool ParseLoadFiles() const { return parse_load_files_; }
  void SetParseLoadFiles(bool value);
  long ErrorReportFmt() const { return error_report_fmt_; }
  void SetErrorReportFmt(long value);

  // Downloads the list of interchange documents and merges it into Folders.qvl.
  bool GetIntDocuments();
  // The selectable servers of Servers.qvl.
  ServerList GetServers() const;
  // Checks locally, then asks the server; stores the new password on success.
  bool ChangePassword(const std::string& OldPassword, const std::string& NewPassword,
                      const std::string& Confirmation);

  // Engine-internal values.
  const std::string& Password() const { return password_; }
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
  // Posts body to a clearinghouse page; body becomes the reply, or the failure text
  // when false is returned.
  bool Post(const char* page, long mode, const std::string& password, std::string& body) const;

  std::shared_ptr<settings::CTWSettFile> settings_file_;
  std::string server_name_;
  bool ssl_ = false;
  std::string user_name_;
  std::string password_;
  std::string account_name_;
  bool lan_ = false;
  bool hang_up_ = false;
  bool run_qvld_ = false;
  bool close_on_exit_ = false;
  long interval_ = 5;
  std::int16_t interval_qual_ = 2;
  bool save_log_on_exit_ = true;
  long log_size_ = 500;
  std::string entity_type_ = "P";
  bool parse_load_files_ = false;
  long error_report_fmt_ = 0;

  std::string component_version_;
  std::string os_version_;
  bool version_changed_ = false;
};

}  // namespace halcyra::connector
