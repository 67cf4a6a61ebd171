#include "sync/SyncFile.h"

#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "sync/CSyncData.h"

namespace halcyra::sync {

bool SyncFile::Load(const std::string& path) {
  path_ = path;
  loaded_ = false;
  missing_ = false;
  document_.reset();
  bytes_.clear();
  if (path.empty() || !platform::FileExists(path)) {
    missing_ = true;
    failure_ = path;
    return false;
  }
  try {
    bytes_ = platform::ReadFileBytes(path);
  } catch (const platform::AutomationError& error) {
    failure_ = error.description();
    return false;
  }
  // Parsed in place: attribute values stay inside bytes_.
  const pugi::xml_parse_result result =
      document_.load_buffer_inplace(bytes_.data(), bytes_.size(), pugi::parse_default);
  if (!result || !document_.document_element()) {
    failure_ = path + ": " + (result ? "no root element" : result.description()) + " at offset " +
               std::to_string(result.offset);
    document_.reset();
    return false;
  }
  loaded_ = true;
  return true;
}

pugi::xml_node SyncFile::Root() const {
  if (loaded_) return document_.document_element();
  if (missing_) platform::RaisePlatformError(platform::kFileNotFound, "SyncFile", failure_);
  throw platform::AutomationError(platform::kInvalidSyncFile, "SyncFile",
                                  std::string(platform::kInvalidSyncFile.text) + "\r\n" + failure_);
}

std::size_t SyncFile::RecordCount() const {
  std::size_t count = 0;
  for (pugi::xml_node child = Root().first_child(); child; child = child.next_sibling()) ++count;
  return count;
}

}  // namespace halcyra::sync
