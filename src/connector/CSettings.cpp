#include "connector/CSettings.h"

#include <functional>

#include "connector/mClteUtils.h"
#include "platform/AutomationError.h"
#include "platform/ProgramFolder.h"
#include "platform/ScrambledXml.h"
#include "settings/SettingText.h"

namespace halcyra::connector {
namespace {

// Reads a key into a value; a missing key leaves the default in place.
void ReadSetting(settings::CTWSettFile& file, const char* key,
                 const std::function<void(const std::string&)>& assign) {
  try {
    assign(file.GetTWSetting(key));
  } catch (const platform::AutomationError& error) {
    if (error.number() != platform::kSettingNotFound) throw;
  }
}

// A setting read where every error only means "no value".
std::string ReadQuietly(settings::CTWSettFile& file, const char* key) {
  try {
    return file.GetTWSetting(key);
  } catch (...) {
    return {};
  }
}

}  // namespace

CSettings::CSettings() : CSettings(std::make_shared<settings::CTWSettFile>()) {}

CSettings::CSettings(std::shared_ptr<settings::CTWSettFile> settings_file)
    : settings_file_(std::move(settings_file)) {
  Load();
  LoadVersions();
}

void CSettings::Load() {
  settings::CTWSettFile& file = *settings_file_;
  auto text = [](std::string& target) {
    return [&target](const std::string& value) { target = value; };
  };
  auto flag = [](bool& target, const char* key) {
    return
        [&target, key](const std::string& value) { target = settings::SettingToBool(value, key); };
  };
  auto number = [](long& target, const char* key) {
    return
        [&target, key](const std::string& value) { target = settings::SettingToLong(value, key); };
  };

  ReadSetting(file, "sServer", text(server_name_));
  ReadSetting(file, "bSSL", flag(ssl_, "bSSL"));
  ReadSetting(file, "sUserName", text(user_name_));
  ReadSetting(file, "sPassword", text(password_));
  ReadSetting(file, "sAccountName", text(account_name_));
  ReadSetting(file, "bLAN", flag(lan_, "bLAN"));
  ReadSetting(file, "bHangUp", flag(hang_up_, "bHangUp"));
  ReadSetting(file, "bRunQvld", flag(run_qvld_, "bRunQvld"));
  ReadSetting(file, "bCloseOnExit", flag(close_on_exit_, "bCloseOnExit"));
  ReadSetting(file, "lInterval", number(interval_, "lInterval"));
  if (interval_ == 0) interval_ = 5;
  long qualifier = interval_qual_;
  ReadSetting(file, "lIntervalQual", number(qualifier, "lIntervalQual"));
  if (qualifier < INT16_MIN || qualifier > INT16_MAX)
    platform::RaisePlatformError(platform::kOverflow, "CSettings", "lIntervalQual");
  interval_qual_ = qualifier == 0 ? std::int16_t{2} : static_cast<std::int16_t>(qualifier);
  ReadSetting(file, "bSaveLogOnExit", flag(save_log_on_exit_, "bSaveLogOnExit"));
  ReadSetting(file, "lLogSize", number(log_size_, "lLogSize"));
  ReadSetting(file, "sEntityType", text(entity_type_));
  ReadSetting(file, "bParseLoadFiles", flag(parse_load_files_, "bParseLoadFiles"));
  ReadSetting(file, "lErrRepFmt", number(error_report_fmt_, "lErrRepFmt"));
}

void CSettings::LoadVersions() {
  settings::CTWSettFile& file = *settings_file_;
  component_version_ = ReadQuietly(file, "sVersion");
  if (component_version_.empty()) {
    component_version_ = mClteUtils::BuiltComponentVersion();
    try {
      file.SetTWSetting("sVersion", component_version_);
    } catch (...) {
      // Storing the version is a courtesy; a read-only file must not stop the engine.
    }
  }
  os_version_ = mClteUtils::GetOSVersion();
  version_changed_ = component_version_ != ReadQuietly(file, "sPrevVersion");
}

void CSettings::AcknowledgeVersionChange() {
  version_changed_ = false;
  try {
    settings_file_->SetTWSetting("sPrevVersion", component_version_);
  } catch (...) {
  }
}

std::string CSettings::SupportSite() const {
  std::string site = ReadQuietly(*settings_file_, "sSupportSite");
  return site.empty() ? kDefaultSupportSite : site;
}

void CSettings::SetServerName(const std::string& value) {
  server_name_ = value;
  settings_file_->SetTWSetting("sServer", value);
}
void CSettings::SetSSL(bool value) {
  ssl_ = value;
  settings_file_->SetTWSetting("bSSL", settings::BoolText(value));
}
void CSettings::SetUserName(const std::string& value) {
  user_name_ = value;
  settings_file_->SetTWSetting("sUserName", value);
}
void CSettings::SetPassword(const std::string& value) {
  password_ = value;
  settings_file_->SetTWSetting("sPassword", value);
}
void CSettings::SetLAN(bool value) {
  lan_ = value;
  settings_file_->SetTWSetting("bLAN", settings::BoolText(value));
}
void CSettings::SetHangUp(bool value) {
  hang_up_ = value;
  settings_file_->SetTWSetting("bHangUp", settings::BoolText(value));
}
void CSettings::SetRunQvld(bool value) {
  run_qvld_ = value;
  settings_file_->SetTWSetting("bRunQvld", settings::BoolText(value));
}
void CSettings::SetCloseOnExit(bool value) {
  close_on_exit_ = value;
  settings_file_->SetTWSetting("bCloseOnExit", settings::BoolText(value));
}
void CSettings::SetInterval(long value) {
  interval_ = value;
  settings_file_->SetTWSetting("lInterval", std::to_string(value));
}
void CSettings::SetIntervalQual(std::int16_t value) {
  interval_qual_ = value;
  settings_file_->SetTWSetting("lIntervalQual", std::to_string(value));
}
void CSettings::SetSaveLogOnExit(bool value) {
  save_log_on_exit_ = value;
  settings_file_->SetTWSetting("bSaveLogOnExit", settings::BoolText(value));
}
void CSettings::SetLogSize(long value) {
  log_size_ = value;
  settings_file_->SetTWSetting("lLogSize", std::to_string(value));
}
void CSettings::SetParseLoadFiles(bool value) {
  parse_load_files_ = value;
  settings_file_->SetTWSetting("bParseLoadFiles", settings::BoolText(value));
}
void CSettings::SetErrorReportFmt(long value) {
  error_report_fmt_ = value;
  settings_file_->SetTWSetting("lErrRepFmt", std::to_string(value));
}

ServerList CSettings::GetServers() const {
  const std::string path = platform::ComponentFolder() + "/Servers.qvl";
  pugi::xml_document document;
  if (!platform::LoadScrambledXml(path, document))
    platform::RaisePlatformError(platform::kPathFileAccess, "GetServers",
                                 path + " is not a valid server list");
  ServerList servers;
  for (pugi::xml_node server : document.document_element().children())
    if (server.type() == pugi::node_element)
      servers.emplace_back(server.attribute("Address").value(), server.attribute("Name").value());
  return servers;
}

}  // namespace halcyra::connector
