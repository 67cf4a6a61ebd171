#pragma once

#include "MessageWindowChoice.h"

// The exchanges with the clearinghouse that more than one command runs. Each raises
// the failures of its command; on the caller's thread.
namespace halcyralink {

// send-receive: posts the queued interchanges, applies what comes back and prints
// the summary.
void SendReceive(bool sync, const MessageWindowOptions& window);

// receive-files: saves the waiting messages into the inbound folders.
void ReceiveFiles();

}  // namespace halcyralink
