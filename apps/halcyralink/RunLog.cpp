#include "RunLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <streambuf>

#include "Installation.h"
#include "platform/FileDescriptor.h"
#include "platform/LocalTime.h"
#include "platform/OsServices.h"

namespace halcyralink::runlog {

namespace fs = std::filesystem;
using halcyra::platform::FileDescriptor;
using halcyra::platform::WriteAll;

namespace {

constexpr long long kDefaultMaxBytes = 1024 * 1024;
constexpr int kKeptFiles = 3;

struct State {
  bool begun = false;
  bool kept = false;
  bool unwritable = false;
  std::string pending;
};

State& Log() {
  static State state;
  return state;
}

long long MaxBytes() {
  const std::string text = halcyra::platform::GetEnvironment("HALCYRA_LOG_MAX_BYTES");
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value > 0 ? value : kDefaultMaxBytes;
}

// Private like the settings file: group-readable only when it is.
mode_t FileMode() {
  struct stat settings {};
  const bool group = ::stat((Home() + "/Settings.tws").c_str(), &settings) == 0 &&
                     (settings.st_mode & S_IRGRP) != 0;
  return group ? 0640 : 0600;
}

int OpenLog(mode_t mode) {
  return open(Path().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, mode);
}

// Under the lock of the full file: the older files move up one, the oldest goes.
void Rotate() {
  std::error_code ignored;
  for (int i = kKeptFiles - 1; i >= 1; --i)
    fs::rename(Path() + "." + std::to_string(i), Path() + "." + std::to_string(i + 1), ignored);
  fs::rename(Path(), Path() + ".1", ignored);
}

void Append(const std::string& text) {
  State& log = Log();
  log.pending += text;
  if (!log.begun || !log.kept || log.unwritable || !HasInstallation()) return;
  const mode_t mode = FileMode();
  const fs::path folder = fs::path(Path()).parent_path();
  std::error_code error;
  if (fs::create_directory(folder, error))
    chmod(folder.c_str(), (mode & S_IRGRP) != 0 ? 0750 : 0700);
  FileDescriptor file(OpenLog(mode));
  if (file.Get() < 0 || flock(file.Get(), LOCK_EX) != 0) {
    log.unwritable = true;
    return;
  }
  struct stat info {};
  if (fstat(file.Get(), &info) == 0 && info.st_size > 0 &&
      info.st_size + static_cast<long long>(log.pending.size()) > MaxBytes()) {
    Rotate();
    FileDescriptor fresh(OpenLog(mode));
    if (fresh.Get() >= 0 && WriteAll(fresh.Get(), log.pending) == 0) log.pending.clear();
    return;
  }
  if (WriteAll(file.Get(), log.pending) == 0) log.pending.clear();
}

std::string Stamped(const std::string& text) {
  return halcyra::platform::LocalTimeText("%Y-%m-%d %H:%M:%S") + " [" + std::to_string(getpid()) +
         "] " + text + "\n";
}

// Collects characters and logs each whole line.
class LineBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n') {
      Line(line_);
      line_.clear();
    } else if (c != '\r') {
      line_ += static_cast<char>(c);
    }
    return c;
  }
  // A flush logs an unfinished line as it is.
  int sync() override {
    if (!line_.empty()) Line(line_);
    line_.clear();
    return 0;
  }

 private:
  std::string line_;
};

}  // namespace

void Begin(const std::vector<std::string>& arguments) {
  Log().begun = true;
  std::string line = "halcyralink";
  for (const std::string& argument : arguments) line += " " + argument;
  Line(line);
}

void Keep() {
  Log().kept = true;
  Append({});
}

void Line(const std::string& text) {
  Append(Stamped(text));
}

void End(int status) {
  Line("exit status " + std::to_string(status));
}

std::ostream& Stream() {
  static LineBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

std::string Path() {
  return Home() + "/logs/halcyralink.log";
}

}  // namespace halcyralink::runlog
