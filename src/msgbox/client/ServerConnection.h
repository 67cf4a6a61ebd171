#pragma once

#include <string>

// Finding, starting and reaching the TWMsgBox window server.
namespace halcyra::msgbox::client {

// The server program: $HALCYRA_MSGBOX_SERVER when set, else "TWMsgBox" in the bin
// folder beside the libraries' folder (../bin), else beside the libraries.
std::string ProgramPath();

// Milliseconds a call may take before the server counts as dead:
// $HALCYRA_MSGBOX_TIMEOUT_MS, else 15000.
int CallTimeoutMs();

// Starts the server program detached from this process (its own session, no
// inherited descriptors), serving socket_path. Raises 429 when it cannot be started.
void StartProgram(const std::string& socket_path);

// Connects to the server, starting it when none answers, and waits until it does
// (up to 20 s, or the call timeout when longer). Raises 429 when no server can be reached.
int ConnectOrStart(const std::string& socket_path);

}  // namespace halcyra::msgbox::client
