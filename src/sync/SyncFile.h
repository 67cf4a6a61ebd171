#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace halcyra::sync {

// A synchronization file parsed in place: the file's bytes are read once and the
// records' attribute values point into them, so nothing is copied per record.
class SyncFile {
 public:
  // False when the path is empty, the file cannot be read or does not parse; the
  // reason is kept for Root().
  bool Load(const std::string& path);

  // The root element; raises the reason of the failed load (53 for a missing file,
  // platform::kInvalidSyncFile for one that does not parse).
  pugi::xml_node Root() const;
  const std::string& Path() const { return path_; }

  // The number of the root's child nodes (the records).
  std::size_t RecordCount() const;

 private:
  std::string path_;
  std::string bytes_;
  pugi::xml_document document_;
  bool loaded_ = false;
  bool missing_ = false;
  std::string failure_;
};

}  // namespace halcyra::sync
