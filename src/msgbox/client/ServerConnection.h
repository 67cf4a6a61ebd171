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
// inherited descriptors), serving socket_path; offscreen makes it draw offscreen and
// end with its last client. Returns the read end of a pipe on which the server
// writes "R" once it listens, and that ends without it when the server dies first
// (a display it cannot open). Raises 429 when the program cannot be started.
int StartProgram(const std::string& socket_path, bool offscreen);

// Connects to the server, starting it when none answers, and waits until it does
// (up to 20 s, or the call timeout when longer); a server that dies before it
// answers fails the call at once. Raises 429 when no server can be reached.
int ConnectOrStart(const std::string& socket_path, bool offscreen);

}  // namespace halcyra::msgbox::client
