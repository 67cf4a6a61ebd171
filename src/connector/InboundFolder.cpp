#include "connector/InboundFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "connector/ReceivedFileName.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace halcyra::connector::inbound_folder {
namespace {

constexpr const char* kTemporaryPrefix = ".halcyra-recv-";
constexpr int kMaxNumbered = 10000;

// Renames without replacing: false when the target exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) platform::RaiseFileError(errno, "MoveIntoPlace", to);
  // File systems without the flag: a hard link fails the same way on a taken name.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    platform::RaiseFileError(errno, "MoveIntoPlace", to);
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::string TemporaryName() {
  static std::atomic<long> counter{0};
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(++counter) + ".part";
}

bool IsTemporaryName(const std::string& name) {
  constexpr std::string_view kSuffix = ".part";
  return name.size() > std::string_view(kTemporaryPrefix).size() + kSuffix.size() &&
         name.starts_with(kTemporaryPrefix) && name.ends_with(kSuffix) &&
         name.find('/') == std::string::npos;
}

bool Taken(const std::string& folder, const std::string& name) {
  std::error_code error;
  return fs::symlink_status(folder + name, error).type() != fs::file_type::not_found;
}

bool Inside(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  fs::path base = fs::path(folder).lexically_normal();
  if (!base.has_filename()) base = base.parent_path();
  const fs::path full = (fs::path(folder) / name).lexically_normal();
  return full.parent_path() == base && full.filename() == name;
}

std::string MoveIntoPlace(const std::string& folder, const std::string& temp,
                          const std::string& name) {
  for (int number = 1; number <= kMaxNumbered; ++number) {
    const std::string candidate =
        number == 1 ? name : received_file_name::NumberedName(name, number);
    if (!Inside(folder, candidate))
      platform::RaisePlatformError(platform::kBadFileName, "MoveIntoPlace", candidate);
    if (RenameNoReplace(folder + temp, folder + candidate)) return candidate;
  }
  platform::RaisePlatformError(platform::kFileAlreadyExists, "MoveIntoPlace", folder + name);
}

void FlushToDisk(const std::set<std::string>& folders) {
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) platform::RaiseFileError(errno, "FlushToDisk", folder);
    const int result = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) platform::RaiseFileError(error, "FlushToDisk", folder);
  }
}

void RemoveTemporaries(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind(kTemporaryPrefix, 0) == 0) fs::remove(entry->path(), error);
  }
}

}  // namespace halcyra::connector::inbound_folder
