#pragma once

// A private X screen (Xvfb) for tests that drive a program's windows from outside, as
// a person does: keys typed with xdotool into the window that has the focus. The
// screen lives as long as the object; one display number per object, picked by Xvfb.
// Not thread-safe.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "ChildProcess.h"

class VirtualScreen {
 public:
  VirtualScreen() {
    int numbers[2];
    if (pipe(numbers) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      close(numbers[0]);
      const std::string fd = std::to_string(numbers[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "1024x768x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numbers[1]);
    display_ = ":" + ReadNumber(numbers[0]);
    close(numbers[0]);
    if (display_ == ":") throw std::runtime_error("Xvfb did not start (scripts/setup)");
  }
  ~VirtualScreen() {
    kill(pid_, SIGTERM);
    WaitFor(pid_);
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // The DISPLAY value, and the environment for a Qt program to show its windows here.
  const std::string& Display() const { return display_; }
  EnvChanges Environment() const {
    return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", std::nullopt}};
  }

  // Waits until a window whose title matches the pattern is shown, gives it the focus
  // and types the keys (xdotool names: "Escape", "alt+o", "Return"). False when no such
  // window appeared.
  bool TypeInto(const std::string& title, const std::string& keys) const {
    const std::string window = Run("xdotool search --sync --onlyvisible --name '" + title + "'");
    if (window.empty()) return false;
    const std::string id = window.substr(0, window.find('\n'));
    Run("xdotool windowfocus --sync " + id + " key --clearmodifiers " + keys);
    return true;
  }

 private:
  static std::string ReadNumber(int fd) {
    std::string number;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') number += c;
    return number;
  }
  std::string Run(const std::string& command) const {
    const std::string line = "DISPLAY=" + display_ + " timeout 60 " + command + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(line.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
      pclose(pipe);
    }
    return output;
  }

  pid_t pid_ = -1;
  std::string display_;
};
