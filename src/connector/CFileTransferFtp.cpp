// CFileTransfer: the exchange with each document's FTP server.
#include "connector/CFileTransfer.h"
#include "connector/FolderFiles.h"
#include "connector/ftp/CFtpClient.h"
#include "platform/AutomationError.h"

namespace halcyra::connector {
namespace {

// A missing attribute reads as an empty string.
std::string Text(const pugi::xml_node& document, const char* name) {
  return document.attribute(name).value();
}

}  // namespace

// One client is set up again for each document. Documents without an FTPServer or FTPOutbound are
// skipped. The first failed GetFiles throws with the client's LastError, and the documents after
// it are not visited.
bool CFileTransfer::GetFTPFiles() {
  constexpr const char* kSource = "CFileTransfer.GetFTPFiles";
  auto ftp = platform::CreateObjectAs<ftp::CFtpClient>(ftp::CFtpClient::kProgId);
  for (const pugi::xml_node& document : Documents().Documents()) {
    if (Text(document, "FTPServer").empty() || Text(document, "FTPOutbound").empty()) continue;
    ftp->SetLocalFolder(DocumentSettingsFile::Folder(document, "OutputPath"));
    ftp->SetFtpPassword(Text(document, "FTPPassword"));
    ftp->SetFtpPort(DocumentSettingsFile::FtpPort(document, kSource));
    ftp->SetRemoteFolder(Text(document, "FTPOutbound"));
    ftp->SetRemoteFileMask(Text(document, "FTPFileExt"));
    ftp->SetFtpHost(Text(document, "FTPServer"));
    ftp->SetFtpUser(Text(document, "FTPUserName"));
    ftp->SetDownloadOption(true);
    if (!ftp->GetFiles(0))
      throw platform::AutomationError(
          platform::kFtpReadFailed, kSource,
          std::string(platform::kFtpReadFailed.text) + "\r\n" + ftp->LastError());
  }
  return true;
}

// One client puts every file of each document's InputPath under the same name. FilesSent is added
// to, not reset, so after a throw it still counts the files put before the failure.
bool CFileTransfer::SendFTPFiles(long& FilesSent) {
  constexpr const char* kSource = "CFileTransfer.SendFTPFiles";
  auto ftp = platform::CreateObjectAs<ftp::CFtpClient>(ftp::CFtpClient::kProgId);
  for (const pugi::xml_node& document : Documents().Documents()) {
    // Only documents with both an FTPInbound and an FTPServer are sent.
    if (Text(document, "FTPInbound").empty() || Text(document, "FTPServer").empty()) continue;
    const std::string inbound = DocumentSettingsFile::Folder(document, "InputPath");
    ftp->SetLocalFolder(inbound);
    ftp->SetFtpPassword(Text(document, "FTPPassword"));
    ftp->SetFtpPort(DocumentSettingsFile::FtpPort(document, kSource));
    ftp->SetRemoteFolder(Text(document, "FTPInbound"));
    ftp->SetFtpHost(Text(document, "FTPServer"));
    ftp->SetFtpUser(Text(document, "FTPUserName"));
    for (const std::string& name : folder_files::Matching(inbound, "*.*")) {
      // The first refused file throws with its name and the client's LastError, and no later file
      // is put.
      if (!ftp->PutFile(name, name))
        throw platform::AutomationError(
            platform::kFtpSendFailed, kSource,
            std::string(platform::kFtpSendFailed.text) + ": " + name + "\r\n" + ftp->LastError());
      ++FilesSent;
    }
  }
  return true;
}

}  // namespace halcyra::connector
