#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace halcyra::errviewer {

// One stored report as the index lists it.
struct NotifEntry {
  std::string RefFileName;  // the submitted file the report refers to
  std::string RefFileDate;  // its date, in the clearinghouse's form
  std::string Date;         // when the report was stored, "yyyy-mm-dd HH:MM:SS" local time
  std::string File;         // full path of the stored report file
};

// The index NotifFiles.xml of an error report folder: root NotifFiles, one Notif
// element per stored report, newest first. The object holds the document it loaded;
// it is not thread-safe, and writers in several processes serialise through
// IndexLock (CErrViewer does).
class NotifIndex {
 public:
  static constexpr const char* kFileName = "NotifFiles.xml";

  // Loads the index of the folder (with a trailing "/"). A missing or unreadable
  // index, or one whose root is not NotifFiles, reads as empty.
  explicit NotifIndex(std::string folder);

  std::vector<NotifEntry> Entries() const;
  // Puts the entry first.
  void Prepend(const NotifEntry& entry);
  // Replaces the index file atomically.
  void Save() const;

  // Where the entry's stored report lies: its file name inside this folder. Paths of
  // older installations (with backslashes) and paths edited to point elsewhere both
  // resolve to the report folder. Empty when the listed path ends in no file name
  // (nothing, "." or ".."): such an entry has no stored report to open.
  std::string StoredReportPath(const NotifEntry& entry) const;

 private:
  std::string folder_;
  pugi::xml_document document_;
};

// Loads a stored report; false when it cannot be read or parsed.
bool LoadStoredReport(const std::string& path, pugi::xml_document& document);

}  // namespace halcyra::errviewer
