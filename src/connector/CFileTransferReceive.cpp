// CFileTransfer: the receiving side. Receiving files (the message list, saving by
// name template, error reports, upload by FTP) arrives with its own work; until
// then ReceiveFiles says so plainly instead of pretending nothing was waiting.
#include "connector/CFileTransfer.h"
#include "platform/AutomationError.h"

namespace halcyra::connector {

bool CFileTransfer::ReceiveFiles(long& /*FilesReceived*/) {
  platform::RaisePlatformError(platform::kReceiveNotAvailable, "CFileTransfer.ReceiveFiles");
}

}  // namespace halcyra::connector
