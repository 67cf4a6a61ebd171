#pragma once

#include <string>

namespace halcyra::connector {

class CFileTransfer;

// One file handled by CFileTransfer::SendFiles: where it was, its name, and whether
// it was sent. Read-only to clients; only the engine fills it in. Not thread-safe.
class CSentFile {
 public:
  // The outbound folder, with a trailing separator.
  const std::string& Path() const { return path_; }
  const std::string& FileName() const { return file_name_; }
  bool SentStatus() const { return sent_status_; }

 private:
  friend class CFileTransfer;
  CSentFile(std::string path, std::string file_name)
      : path_(std::move(path)), file_name_(std::move(file_name)) {}

  std::string path_;
  std::string file_name_;
  bool sent_status_ = false;
};

}  // namespace halcyra::connector
