/*
 * Holds the connector's settings: each property in the table is read once from the settings file
 * into values_, indexed by its Setting value, and converted to text, a 0/1 flag or a number, with
 * a default for a missing key. Store changes the cached value and writes it back to the file.
 * Alongside, the component version is read, or written when absent, and version_changed_ stays
 * true until AcknowledgeVersionChange records that version as the previous one. The server list is
 * read separately from the scrambled Servers.qvl file each time it is asked for.
 */
#include "connector/CSettings.h"

#include <cstdint>
#include <iterator>

#include "connector/mClteUtils.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"
#include "platform/ProgramFolder.h"
#include "platform/ScrambledXml.h"
#include "settings/SettingKeys.h"
#include "settings/SettingText.h"

namespace halcyra::connector {
namespace {

// kInt16 is read as a long like kLong, then checked against the 16-bit range.
enum class Type { kText, kBool, kLong, kInt16 };

// One row per property: its key, how it is stored, and its value when the key is
// missing. With zero_is_default a stored 0 also gives the default.
struct Definition {
  CSettings::Setting setting;
  const char* key;
  Type type;
  const char* text_default;
  long number_default;
  // Applied only after loading: a stored Interval of 0 becomes 5, and an IntervalQual of 0 becomes
  // 2.
  bool zero_is_default;
};

using S = CSettings::Setting;
namespace key = settings::key;
// Rows must stay in the order of the Setting enumeration, since lookups index this array by the
// enum value; the two static_asserts below enforce the count and the order.
constexpr Definition kDefinitions[] = {
    {S::kServerName, key::kServer, Type::kText, "", 0, false},
    {S::kSSL, key::kSSL, Type::kBool, "", 0, false},
    {S::kUserName, key::kUserName, Type::kText, "", 0, false},
    {S::kPassword, key::kPassword, Type::kText, "", 0, false},
    {S::kAccountName, key::kAccountName, Type::kText, "", 0, false},
    {S::kLAN, key::kLAN, Type::kBool, "", 0, false},
    {S::kHangUp, key::kHangUp, Type::kBool, "", 0, false},
    {S::kRunQvld, key::kRunQvld, Type::kBool, "", 0, false},
    {S::kCloseOnExit, key::kCloseOnExit, Type::kBool, "", 0, false},
    {S::kInterval, key::kInterval, Type::kLong, "", 5, true},
    {S::kIntervalQual, key::kIntervalQual, Type::kInt16, "", 2, true},
    {S::kSaveLogOnExit, key::kSaveLogOnExit, Type::kBool, "", 1, false},
    {S::kLogSize, key::kLogSize, Type::kLong, "", 500, false},
    {S::kEntityType, key::kEntityType, Type::kText, "P", 0, false},
    {S::kParseLoadFiles, key::kParseLoadFiles, Type::kBool, "", 0, false},
    {S::kErrorReportFmt, key::kErrorReportFmt, Type::kLong, "", 0, false},
};
static_assert(std::size(kDefinitions) == static_cast<std::size_t>(S::kCount));

constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < std::size(kDefinitions); ++i)
    if (static_cast<std::size_t>(kDefinitions[i].setting) != i) return false;
  return true;
}
static_assert(RowsInOrder(), "one row per Setting, in the enumeration's order");

// Indexes without a check; only a Setting below kCount is valid.
const Definition& DefinitionOf(CSettings::Setting setting) {
  return kDefinitions[static_cast<std::size_t>(setting)];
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
  // The object holds the clearinghouse password from here on.
  platform::ProtectProcessSecrets();
  Load();
  LoadVersions();
}

const char* CSettings::Key(Setting setting) {
  return DefinitionOf(setting).key;
}

void CSettings::Load() {
  for (const Definition& definition : kDefinitions) {
    // Defaults are set first, so the continue for a missing key leaves them in place.
    Value& value = values_[static_cast<std::size_t>(definition.setting)];
    value.text = definition.text_default;
    value.number = definition.number_default;
    std::string stored;
    try {
      stored = settings_file_->GetTWSetting(definition.key);
    } catch (const platform::AutomationError& error) {
      // A missing key leaves the default; anything else ends the creation.
      if (error.number() != platform::kSettingNotFound) throw;
      continue;
    }
    switch (definition.type) {
      case Type::kText:
        value.text = std::move(stored);
        break;
      case Type::kBool:
        value.number = settings::SettingToBool(stored, definition.key) ? 1 : 0;
        break;
      case Type::kLong:
      case Type::kInt16:
        value.number = settings::SettingToLong(stored, definition.key);
        // A stored value of 40000 for a kInt16 property raises kOverflow and ends construction.
        if (definition.type == Type::kInt16 &&
            (value.number < INT16_MIN || value.number > INT16_MAX))
          platform::RaisePlatformError(platform::kOverflow, "CSettings", definition.key);
        break;
    }
    // Store does not apply this rule: storing 0 keeps 0 in memory until the next Load.
    if (definition.zero_is_default && value.number == 0) value.number = definition.number_default;
  }
}

void CSettings::Store(Setting setting, const std::string& value) {
  values_[static_cast<std::size_t>(setting)].text = value;
  settings_file_->SetTWSetting(Key(setting), value);
}

void CSettings::Store(Setting setting, bool value) {
  values_[static_cast<std::size_t>(setting)].number = value ? 1 : 0;
  settings_file_->SetTWSetting(Key(setting), settings::BoolText(value));
}

void CSettings::Store(Setting setting, long value) {
  values_[static_cast<std::size_t>(setting)].number = value;
  settings_file_->SetTWSetting(Key(setting), std::to_string(value));
}

void CSettings::LoadVersions() {
  settings::CTWSettFile& file = *settings_file_;
  component_version_ = ReadQuietly(file, key::kVersion);
  // An empty result covers both a missing and an unreadable version; either way the built version
  // is used.
  if (component_version_.empty()) {
    component_version_ = mClteUtils::BuiltComponentVersion();
    try {
      file.SetTWSetting(key::kVersion, component_version_);
    } catch (...) {
      // Storing the version is a courtesy; a read-only file must not stop the engine.
    }
  }
  os_version_ = mClteUtils::GetOSVersion();
  // True on a first run too, when no previous version has been stored.
  version_changed_ = component_version_ != ReadQuietly(file, key::kPrevVersion);
}

void CSettings::AcknowledgeVersionChange() {
  version_changed_ = false;
  try {
    settings_file_->SetTWSetting(key::kPrevVersion, component_version_);
  } catch (...) {
  }
}

std::string CSettings::SupportSite() const {
  std::string site = ReadQuietly(*settings_file_, "sSupportSite");
  return site.empty() ? kDefaultSupportSite : site;
}

ServerList CSettings::GetServers() const {
  const std::string path = platform::ComponentFolder() + "/Servers.qvl";
  pugi::xml_document document;
  // A file that does not load raises kPathFileAccess; otherwise each element child of the root
  // becomes one entry, and a missing Address or Name attribute gives an empty string.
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
