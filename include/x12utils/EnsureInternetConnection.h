#pragma once

#include <string>
#include <vector>

namespace halcyra::x12utils {

// Makes sure the clearinghouse can be reached before anything is posted.
//
// Connected means a TCP connection to the configured server (CSettings ServerName,
// "host[:port]", port 443 with SSL else 80) opens within the check's timeout
// (HALCYRA_CONNECT_CHECK_MS, default 5000). When it does not: a LAN installation
// (CSettings LAN) raises kNoLanConnection; otherwise the dial-up command of the
// settings file key "sDialUpCommand" (for example "nmcli connection up Practice-DSL"
// or "pon provider") is run without a shell, its words split on blanks with double
// quotes grouping, and an exit status of 0 counts as connected. No command, a
// command that cannot start, or one that fails raises kDialUpFailed. The dialled
// connection is left up. `hWnd`, the window that would own a dial-up dialog, is not
// used: the dial-up runs unattended. Returns true; every failure raises
// (source "InternetConnect"). Not thread-safe only as far as the settings file is.
bool EnsureInternetConnection(long hWnd);  // NOLINT(readability-identifier-naming): published

// The words of a command line: split on blanks, double quotes group (and are
// removed); no other character is special.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

// True when a TCP connection to host:port opens within timeout_ms.
bool CanReach(const std::string& host, int port, long timeout_ms);

}  // namespace halcyra::x12utils
