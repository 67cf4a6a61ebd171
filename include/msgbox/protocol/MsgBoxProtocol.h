#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wire format between CMsgBox objects and the TWMsgBox window server, over a
// Unix stream socket. One message per line; fields separated by tabs; a backslash,
// tab, carriage return or line feed inside a field is escaped as \\, \t, \r, \n.
//
//   request   <id> <method> <argument>...
//   reply     R <id> OK [<value>...]      or   R <id> ERR <number> <description>
//   event     E CancelAction 1
//
// The first request of an object's connection is Hello <version> <visible|offscreen>
// (which attaches it to the window); a connection that starts with Probe is not
// attached (test inspection).
namespace halcyra::msgbox::protocol {

inline constexpr const char* kVersion = "1";

std::string EscapeField(std::string_view field);
std::string UnescapeField(std::string_view field);

// The escaped fields joined by tabs, ending in a line feed.
std::string JoinMessage(const std::vector<std::string>& fields);
// The fields of one line (without its line feed).
std::vector<std::string> SplitMessage(std::string_view line);

// Takes the first complete line out of buffer, if there is one.
std::optional<std::string> TakeLine(std::string& buffer);

std::string FormatDouble(double value);
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);

// The private folder that holds the socket: $XDG_RUNTIME_DIR, else /tmp/halcyra-<uid>
// (created 0700). A folder that others could write into is refused with an
// automation error rather than used.
std::string SocketFolder();

// What a client asks for in Hello, and what a server serves.
inline constexpr const char* kVisible = "visible";
inline constexpr const char* kOffscreen = "offscreen";
// The socket of the server this process uses: TWMsgBox.sock with a display
// (platform::HasDisplay; tests choose QT_QPA_PLATFORM=offscreen as their screen),
// TWMsgBox-offscreen.sock without, so a client that wants a window on the screen
// never reaches a server that draws offscreen, where nobody can see or close it.
std::string SocketPath();
// The lock a server holds for its whole life, so only one serves the socket.
std::string LockPath(const std::string& socket_path);

// A connected stream socket to the server at socket_path, or -1 when none answers.
int TryConnect(const std::string& socket_path);

}  // namespace halcyra::msgbox::protocol
