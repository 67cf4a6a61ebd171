#pragma once

#include <string>
#include <utility>

namespace halcyra::connector {

class FileReceiver;

// One message saved by CFileTransfer::ReceiveFiles: the inbound folder it was saved
// in, the name it was given, and whether it is an X12 document. Read-only to
// clients; only the engine fills it in. Not thread-safe.
class CReceivedFile {
 public:
  // The inbound folder, with a trailing separator.
  const std::string& Path() const { return path_; }
  const std::string& FileName() const { return file_name_; }
  bool Standard() const { return standard_; }

 private:
  friend class FileReceiver;
  CReceivedFile(std::string path, std::string file_name, bool standard)
      : path_(std::move(path)), file_name_(std::move(file_name)), standard_(standard) {}

  std::string path_;
  std::string file_name_;
  bool standard_ = false;
};

}  // namespace halcyra::connector
