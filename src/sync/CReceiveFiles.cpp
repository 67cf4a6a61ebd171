// CReceiveFiles: acknowledgement receiving for the claims side.
#include "sync/CReceiveFiles.h"

#include "platform/AutomationError.h"
#include "platform/ProgramFolder.h"
#include "sync/ReceiveExchange.h"

namespace halcyra::sync {

CReceiveFiles::CReceiveFiles() = default;
CReceiveFiles::~CReceiveFiles() = default;

std::string CReceiveFiles::ReceivedFilesFolder() {
  return platform::ComponentFolder() + "/RecFiles/";
}

bool CReceiveFiles::ReceiveFiles(long& FileCount) {
  try {
    // The listener stays alive for the whole call; everything else is released
    // with the exchange, also on an error.
    ReceiveExchange exchange(handler_.lock());
    return exchange.Run(FileCount);
  } catch (platform::AutomationError& error) {
    throw error.AppendSource("ReceiveFiles");
  }
}

}  // namespace halcyra::sync
