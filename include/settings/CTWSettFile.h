#pragma once

#include <pugixml.hpp>

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::settings {

// The one gateway to the per-installation settings file Settings.tws: named text
// values in a small XML document, kept scrambled on disk. The file is read once, on
// the first operation; every change rewrites it whole, atomically, keeping the file's
// mode, owner and group (a new file is private, 0600) and writing through a symbolic
// link. Values come back byte for byte, CR included. Not thread-safe: one object
// belongs to one thread.
class CTWSettFile : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "TWSettFile.CTWSettFile";

  void SetTWSetting(const std::string& Setting, const std::string& Value);
  void DelTWSetting(const std::string& Setting);
  std::string GetTWSetting(const std::string& Setting);

  // Property let: a value ending in a path separator gets "settings.tws" appended.
  void SetSettingsPath(const std::string& path);
  // Property get: the file in use, empty until the first operation has loaded it.
  const std::string& SettingsPath() const { return resolved_path_; }

 private:
  void Load();
  std::string DefaultPath() const;
  // The setting element the key selects, or none; raises for a key that selects
  // anything but an element below the root (".", "/", "..", "text()").
  pugi::xml_node Select(const std::string& Setting);
  bool IsBelowRoot(pugi::xml_node node) const;
  void Write();

  std::string requested_path_;
  std::string resolved_path_;
  pugi::xml_document document_;
  pugi::xml_node root_;
};

}  // namespace halcyra::settings
