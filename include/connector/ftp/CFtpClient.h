#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"

namespace halcyra::connector::ftp {

// The FTP component of the file exchange: puts one local file on an FTP server, or
// fetches every remote file that matches a mask into a local folder. Built on
// libcurl; passive mode; explicit TLS (AUTH TLS) is used whenever the server offers
// it, and its certificate is then verified against the system's store plus an
// optional CA file (SetCAFile, else HALCYRA_FTP_CAFILE). The password is passed to
// libcurl only and never appears in LastError.
//
// Uploads go to a hidden temporary name and are renamed when complete; downloads are
// written beside their target and renamed into place, so nobody on either side sees
// half a file. With DownloadOption true, each downloaded file is removed from the
// server once it is safely in the local folder. Remote names that are not plain file
// names (separators, "..", control characters) are never fetched. A local file of
// the same name that still waits to be sent is not overwritten: the remote file is
// left for a later run. Not thread-safe: one operation at a time.
class CFtpClient : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "HalcyraFtp.CFtpClient";

  CFtpClient();
  ~CFtpClient() override;
  CFtpClient(const CFtpClient&) = delete;
  CFtpClient& operator=(const CFtpClient&) = delete;

  void SetLocalFolder(const std::string& value) { local_folder_ = value; }
  void SetFtpPassword(const std::string& value);
  void SetFtpPort(long value) { port_ = value; }
  void SetRemoteFolder(const std::string& value) { remote_folder_ = value; }
  void SetRemoteFileMask(const std::string& value) { mask_ = value; }
  void SetFtpHost(const std::string& value) { host_ = value; }
  void SetFtpUser(const std::string& value) { user_ = value; }
  void SetDownloadOption(bool value) { download_option_ = value; }
  void SetCAFile(const std::string& value) { ca_file_ = value; }

  // Uploads LocalFolder/LocalName as RemoteFolder/RemoteName (missing remote folders
  // are created).
  bool PutFile(const std::string& LocalName, const std::string& RemoteName);
  // Mode 0: fetches every remote file of RemoteFolder matching RemoteFileMask into
  // LocalFolder. Other modes are not supported and return false.
  bool GetFiles(long Mode);
  // Called by GetFiles with each file's name once it is in place (and removed from
  // the server with DownloadOption); false stops GetFiles there, which returns true.
  void SetFileHandler(std::function<bool(const std::string& name)> handler) {
    file_handler_ = std::move(handler);
  }

  // Why the last operation failed ("" after a success).
  const std::string& LastError() const { return last_error_; }
  // The files the last GetFiles fetched, in the order fetched.
  const std::vector<std::string>& Fetched() const { return fetched_; }

 private:
  std::string FolderUrl() const;
  bool Fail(const std::string& what);

  std::string local_folder_;
  std::string password_;
  long port_ = 21;
  std::string remote_folder_;
  std::string mask_ = "*.*";
  std::string host_;
  std::string user_;
  bool download_option_ = false;
  std::string ca_file_;
  std::string last_error_;
  std::vector<std::string> fetched_;
  std::function<bool(const std::string& name)> file_handler_;
};

}  // namespace halcyra::connector::ftp
