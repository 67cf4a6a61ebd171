#include "settings/CTWSettFile.h"

#include <cctype>

#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "platform/ProgramFolder.h"
#include "platform/ScrambledXml.h"

namespace halcyra::settings {
namespace {

constexpr const char* kEmptyDocument = "<Settings></Settings>";

// Values come back exactly as stored: no end-of-line normalisation (a CR stays a CR)
// and blank-only values kept.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata;

// LocalAppData's Linux counterpart: the variable itself, else the XDG data folder.
std::string LocalAppDataFolder() {
  for (const char* name : {"LocalAppData", "XDG_DATA_HOME"}) {
    std::string value = platform::GetEnvironment(name);
    if (!value.empty()) return value;
  }
  return platform::GetEnvironment("HOME") + "/.local/share";
}

bool IsElementName(const std::string& name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '.')
      return false;
  return true;
}

}  // namespace

void CTWSettFile::SetSettingsPath(const std::string& path) {
  requested_path_ = path;
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
    requested_path_.back() = '/';
    requested_path_ += "settings.tws";
  }
}

std::string CTWSettFile::DefaultPath() const {
  return platform::ComponentFolder() + "/Settings.tws";
}

void CTWSettFile::Load() {
  if (!resolved_path_.empty()) {
    // Loaded before; a file that failed to load is not read again by this object.
    if (!root_) platform::RaisePlatformError(platform::kSettingsNotLoaded, "Settings.LoadDomFile");
    return;
  }
  resolved_path_ = requested_path_.empty() ? DefaultPath() : requested_path_;
  if (requested_path_.empty() && !platform::FileExists(resolved_path_)) {
    // The copy file virtualisation may have written for a folder the user cannot write.
    std::string mirrored = LocalAppDataFolder() + "/VirtualStore" + resolved_path_;
    if (platform::FileExists(mirrored)) resolved_path_ = mirrored;
  }

  std::string text;
  if (platform::FileExists(resolved_path_))
    text = platform::DecodeCp1252(platform::ScrambleBytes(platform::ReadFileBytes(resolved_path_)));

  // A missing or zero-byte file is a new one.
  if (text.empty()) {
    document_.load_string(kEmptyDocument);
    root_ = document_.document_element();
    Write();
    return;
  }
  if (document_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8))
    root_ = document_.document_element();
  if (!root_) platform::RaisePlatformError(platform::kSettingsNotLoaded, "Settings.LoadDomFile");
}

pugi::xml_node CTWSettFile::Select(const std::string& Setting) {
  pugi::xml_node node;
  try {
    node = root_.select_node(Setting.c_str()).node();
  } catch (const pugi::xpath_exception& error) {
    platform::RaisePlatformError(platform::kInvalidSettingName, "Settings.Select",
                                 Setting + " (" + error.what() + ")");
  }
  // Only a setting element below the root: a key that selects the root, the document
  // or a text node would let one call empty or break the whole file.
  if (node && (node.type() != pugi::node_element || !IsBelowRoot(node)))
    platform::RaisePlatformError(platform::kInvalidSettingName, "Settings.Select",
                                 Setting + " (not a setting)");
  return node;
}

bool CTWSettFile::IsBelowRoot(pugi::xml_node node) const {
  for (node = node.parent(); node; node = node.parent())
    if (node == root_) return true;
  return false;
}

void CTWSettFile::Write() {
  // Private: the file holds the account password.
  platform::SaveScrambledXml(resolved_path_, document_, 0600);
}

std::string CTWSettFile::GetTWSetting(const std::string& Setting) {
  Load();
  pugi::xml_node node = Select(Setting);
  if (!node)
    platform::RaisePlatformError(platform::kSettingNotFound, "Settings.GetTWSetting", Setting);
  return node.first_child().value();
}

void CTWSettFile::SetTWSetting(const std::string& Setting, const std::string& Value) {
  Load();
  pugi::xml_node node = Select(Setting);
  if (!node) {
    // A name that is no element name would make the whole file unloadable.
    if (!IsElementName(Setting))
      platform::RaisePlatformError(platform::kInvalidSettingName, "Settings.SetTWSetting", Setting);
    node = root_.append_child(Setting.c_str());
    node.append_child(pugi::node_pcdata).set_value(Value.c_str());
  } else if (pugi::xml_node child = node.first_child()) {
    child.set_value(Value.c_str());
  } else {
    node.append_child(pugi::node_pcdata).set_value(Value.c_str());
  }
  Write();
}

void CTWSettFile::DelTWSetting(const std::string& Setting) {
  Load();
  if (pugi::xml_node node = Select(Setting)) node.parent().remove_child(node);
  Write();
}

}  // namespace halcyra::settings
