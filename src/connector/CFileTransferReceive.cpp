// CFileTransfer: the receiving side. Receiving files (the message list, saving by
// name template, error reports, upload by FTP) arrives with its own work; until
// then ReceiveFiles says so plainly instead of pretending nothing was waiting.
#include "connector/CFileTransfer.h"
#include "platform/AutomationError.h"

namespace halcyra {

bool CFileTransfer::ReceiveFiles(long& /*FilesReceived*/) {
  throw AutomationError(ComponentError(111), "CFileTransfer.ReceiveFiles",
                        "Receiving files is not available in this build");
}

}  // namespace halcyra
