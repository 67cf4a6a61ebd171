#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "msgbox/protocol/MsgBoxProtocol.h"

// What a test sees of the window in the server process.
struct WindowState {
  struct Line {
    std::string text;
    int qualifier = 0;
    bool bold = false;
  };
  pid_t pid = 0;
  bool loaded = false;
  bool visible = false;
  std::string title;
  int progress = 0;
  std::string close_caption;
  bool close_enabled = false;
  bool close_allowed = false;
  bool details_enabled = false;
  std::string details;
  std::vector<Line> lines;
};

// A connection that is not attached to the window: it looks at the window and presses
// its buttons through the server's test requests (HALCYRA_MSGBOX_TEST_HOOKS=1).
class MsgBoxProbe {
 public:
  MsgBoxProbe() {
    fd_ = halcyra::msgbox::protocol::TryConnect(halcyra::msgbox::protocol::SocketPath());
    if (fd_ < 0) throw std::runtime_error("no window server answers");
    Call({"Probe"});
  }
  ~MsgBoxProbe() { close(fd_); }
  MsgBoxProbe(const MsgBoxProbe&) = delete;
  MsgBoxProbe& operator=(const MsgBoxProbe&) = delete;

  WindowState Inspect() {
    auto f = Call({"Inspect"});
    WindowState state;
    state.pid = static_cast<pid_t>(std::stol(f.at(0)));
    state.loaded = f.at(1) == "1";
    if (!state.loaded) return state;
    state.visible = f.at(2) == "1";
    state.title = f.at(3);
    state.progress = std::stoi(f.at(4));
    state.close_caption = f.at(5);
    state.close_enabled = f.at(6) == "1";
    state.close_allowed = f.at(7) == "1";
    state.details_enabled = f.at(8) == "1";
    state.details = f.at(9);
    int count = std::stoi(f.at(10));
    for (int i = 0; i < count; ++i) {
      std::size_t at = 11 + 3 * static_cast<std::size_t>(i);
      state.lines.push_back({f.at(at), std::stoi(f.at(at + 1)), f.at(at + 2) == "1"});
    }
    return state;
  }

  void Press(const std::string& button) { Call({"Press", button}); }

 private:
  std::vector<std::string> Call(std::vector<std::string> request) {
    request.insert(request.begin(), std::to_string(++id_));
    std::string message = halcyra::msgbox::protocol::JoinMessage(request);
    if (send(fd_, message.data(), message.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(message.size()))
      throw std::runtime_error("probe write failed");
    while (true) {
      while (auto line = halcyra::msgbox::protocol::TakeLine(input_)) {
        auto fields = halcyra::msgbox::protocol::SplitMessage(*line);
        if (fields.size() >= 3 && fields[0] == "R" && fields[1] == std::to_string(id_)) {
          if (fields[2] != "OK") throw std::runtime_error("probe request refused: " + *line);
          return {fields.begin() + 3, fields.end()};
        }
      }
      // A stopped server must fail the test, not hang it.
      pollfd waiting{fd_, POLLIN, 0};
      if (poll(&waiting, 1, 10000) <= 0) throw std::runtime_error("window server did not answer");
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) throw std::runtime_error("window server closed the probe");
      input_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int fd_ = -1;
  int id_ = 0;
  std::string input_;
};

// True once the process has ended (gone, or a zombie nobody reaped yet).
inline bool ProcessEnded(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = content.rfind(')');
  return close != std::string::npos && close + 2 < content.size() && content[close + 2] == 'Z';
}

// Polls for the end of a process; false if it is still there after a generous limit.
inline bool WaitForProcessEnd(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (ProcessEnded(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
