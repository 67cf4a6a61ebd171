/*
 * Encodes each message as one line of tab-separated fields, and gives the messages' numbers, the
 * socket's place and the connection. EscapeField writes backslash, tab, CR and LF as two-character
 * escapes, so no field can split a line or a field. JoinMessage and SplitMessage are inverses over
 * those escapes. TakeLine pulls whole lines out of a receive buffer as they complete. SocketPath
 * puts the socket in a per-user folder that must be a folder owned by this user and closed to
 * group and others. TryConnect reports any failure as -1.
 */
#include "msgbox/protocol/MsgBoxProtocol.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "msgbox/MsgBoxInterface.h"
#include "platform/AutomationError.h"
#include "platform/Display.h"

namespace halcyra::msgbox::protocol {

std::string EscapeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A lone backslash at the end is kept as it is. An unknown escape keeps the second character, so
// "\x" gives "x" and "\\" gives one backslash.
std::string UnescapeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c != '\\' || i + 1 == field.size()) {
      out += c;
      continue;
    }
    switch (field[++i]) {
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        out += field[i];
    }
  }
  return out;
}

std::string JoinMessage(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    line += EscapeField(fields[i]);
  }
  line += '\n';
  return line;
}

// When no tab is left, tab - start is huge and substr clamps it, so the last field takes the rest
// of the line. "a\tb" gives ["a","b"], "a\t" gives ["a",""], and an empty line gives one empty
// field.
std::vector<std::string> SplitMessage(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(UnescapeField(line.substr(start, tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// Partial data stays in the buffer until its newline arrives. The newline is dropped from the
// returned line, and nothing else, such as a CR, is stripped.
std::optional<std::string> TakeLine(std::string& buffer) {
  std::size_t end = buffer.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = buffer.substr(0, end);
  buffer.erase(0, end + 1);
  return line;
}

// to_chars without a format writes the shortest text that reads back to the same double, so
// ParseDouble returns exactly this value.
std::string FormatDouble(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The whole text must be a number: empty text, "1.5x", a leading '+' or space, and an out-of-range
// value all give nullopt.
std::optional<double> ParseDouble(std::string_view text) {
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The same whole-text rule as ParseDouble holds, in base 10; a value beyond long long gives
// nullopt.
std::optional<long long> ParseInteger(std::string_view text) {
  long long value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

[[noreturn]] void RaiseFolderError(const std::string& folder, const std::string& why) {
  throw platform::AutomationError(
      platform::kServerUnavailable, "TWMsgBox",
      "The message window folder " + folder + " cannot be used: " + why);
}

// The folder must be ours and closed to everybody else, or another user could
// answer in place of the window server.
void CheckPrivateFolder(const std::string& folder) {
  struct stat info {};
  // lstat does not follow links, so a symlink to a folder fails the folder test below.
  if (lstat(folder.c_str(), &info) != 0) RaiseFolderError(folder, std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) RaiseFolderError(folder, "not a folder");
  if (info.st_uid != getuid()) RaiseFolderError(folder, "owned by another user");
  // 0077 is the group and other permission bits: 0700 passes, while 0750 or 0701 is refused.
  if ((info.st_mode & 0077) != 0) RaiseFolderError(folder, "open to other users");
}

}  // namespace

std::string SocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  // Trailing slashes are trimmed, but a lone "/" is kept.
  if (runtime && *runtime) {
    folder = runtime;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  } else {
    // EEXIST is accepted here because the folder's owner and mode are then checked by
    // CheckPrivateFolder.
    folder = "/tmp/halcyra-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      RaiseFolderError(folder, std::strerror(errno));
  }
  CheckPrivateFolder(folder);
  return folder;
}

std::string SocketPath() {
  // A session with a display and one without use different sockets, so an on-screen server and an
  // offscreen one never answer for each other.
  return SocketFolder() + (platform::HasDisplay() ? "/TWMsgBox.sock" : "/TWMsgBox-offscreen.sock");
}

std::string LockPath(const std::string& socket_path) {
  return socket_path + ".lock";
}

int TryConnect(const std::string& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, so a path exactly as long as sun_path is refused.
  if (socket_path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A missing socket file or a socket nobody listens on both end here with -1.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace halcyra::msgbox::protocol
