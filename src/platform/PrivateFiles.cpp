#include "platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/FileAccess.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"

namespace halcyra::platform {
namespace {

// The process's umask, read without changing it (umask() itself would, and races
// with other threads creating files).
mode_t CurrentUmask() {
  const FileDescriptor fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return 022;
  char buffer[4096];
  const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer - 1);
  if (got <= 0) return 022;
  buffer[got] = '\0';
  const char* line = std::strstr(buffer, "Umask:");
  return line ? static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777) : 022;
}

// A group the process is not in cannot be given: the file keeps the process's own.
void GiveGroup(int fd, long group) {
  if (group >= 0) (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group));
}

}  // namespace

void TakeFileAccess(int fd, const std::string& like, const NewFileAccess& access) {
  struct stat existing {};
  if (::stat(like.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
    GiveGroup(fd, access.group);
    ::fchmod(fd, static_cast<mode_t>(access.mode) & ~CurrentUmask());
    return;
  }
  // Owner first: a change of owner clears the set-id bits that the mode restores.
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) GiveGroup(fd, existing.st_gid);
  ::fchmod(fd, existing.st_mode & 07777);
}

long InstallationGroup() {
  struct stat folder {};
  if (::stat(ComponentFolder().c_str(), &folder) != 0) return -1;
  return static_cast<long>(folder.st_gid);
}

void WritePrivateFile(const std::string& path, std::string_view bytes) {
  ReplaceFileAtomically(path, bytes, NewFileAccess{kPrivateFileMode, InstallationGroup()});
}

void CreatePrivateFile(const std::string& path) {
  const FileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode));
  if (fd.Get() < 0) RaiseFileError(errno, "CreateFile", path);
  GiveGroup(fd.Get(), InstallationGroup());
}

void CreatePrivateFolders(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
  std::filesystem::path built;
  const long group = InstallationGroup();
  for (const auto& part : folder) {
    built /= part;
    if (built.empty() || part.empty() || part == "/" || FolderExists(built.string())) continue;
    if (::mkdir(built.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
      RaiseFileError(errno, "CreateFolder", built.string());
    if (group >= 0) (void)::chown(built.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(group));
  }
  if (!FolderExists(folder.string())) RaiseFileError(ENOTDIR, "CreateFolder", path);
}

void KeepFileAccess(const std::string& like, const std::string& path) {
  struct stat existing {};
  if (::stat(like.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.Get() < 0) RaiseFileError(errno, "KeepFileAccess", path);
  TakeFileAccess(fd.Get(), like, {});
}

}  // namespace halcyra::platform
