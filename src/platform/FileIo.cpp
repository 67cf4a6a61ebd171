#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/AutomationError.h"
#include "platform/FileAccess.h"
#include "platform/FileDescriptor.h"

namespace halcyra::platform {

void RaiseFileError(int error_number, const std::string& source, const std::string& path) {
  switch (error_number) {
    case ENOENT: {
      auto parent = std::filesystem::path(path).parent_path();
      bool folder_exists = parent.empty() || FolderExists(parent.string());
      RaisePlatformError(folder_exists ? kFileNotFound : kPathNotFound, source, path);
    }
    case ENOTDIR:
      RaisePlatformError(kPathNotFound, source, path);
    case EACCES:
    case EPERM:
    case EROFS:
      RaisePlatformError(kPermissionDenied, source, path);
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      RaisePlatformError(kDiskFull, source, path);
    default:
      RaisePlatformError(kPathFileAccess, source, path + " (" + std::strerror(error_number) + ")");
  }
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ReadFileBytes(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) RaiseFileError(errno, "ReadFile", path);
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, "ReadFile", path);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  WriteFileBytes(path, bytes, SymlinkPolicy::kFollow);
}

void WriteFileBytes(const std::string& path, std::string_view bytes, SymlinkPolicy policy) {
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (policy == SymlinkPolicy::kNoFollow) flags |= O_NOFOLLOW;
  FileDescriptor fd(::open(path.c_str(), flags, 0644));
  if (fd.Get() < 0) RaiseFileError(errno == ELOOP ? EACCES : errno, "WriteFile", path);
  if (int error = WriteAll(fd.Get(), bytes)) RaiseFileError(error, "WriteFile", path);
  if (int error = fd.Close()) RaiseFileError(error, "WriteFile", path);
}

std::string ResolveSymlinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current = path;
  // The kernel's own limit on links followed in one lookup.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current.string();
    fs::path target = fs::read_symlink(current, error);
    if (error) return current.string();
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

namespace {

constexpr std::string_view kTemporaryInfix = ".tmp.";

// Removes "<name>.tmp.<pid>.<random>" files of processes that no longer run: what a
// writer killed between creating and renaming its temporary leaves behind.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  const std::string prefix = name + std::string(kTemporaryInfix);
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view entry_name = entry->d_name;
    if (entry_name.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = entry_name.substr(prefix.size());
    auto dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0) continue;
    long pid = 0;
    bool digits = true;
    for (char c : rest.substr(0, dot)) {
      if (c < '0' || c > '9' || pid > 1'000'000'000L) {
        digits = false;
        break;
      }
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(8, ' ');
  for (char& c : suffix) c = kDigits[generator() % (sizeof kDigits - 1)];
  return suffix;
}

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  ReplaceFileAtomically(path, bytes, NewFileAccess{mode, -1});
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const NewFileAccess& access) {
  const std::string target = ResolveSymlinks(path);
  const std::filesystem::path target_path(target);
  std::string folder = target_path.parent_path().string();
  if (folder.empty()) folder = ".";
  const std::string name = target_path.filename().string();
  RemoveStaleTemporaries(folder, name);

  const std::string stem =
      folder + "/" + name + std::string(kTemporaryInfix) + std::to_string(::getpid()) + ".";
  std::string temp;
  int raw_fd = -1;
  for (int attempt = 0; attempt < 100 && raw_fd < 0; ++attempt) {
    temp = stem + RandomSuffix();
    raw_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (raw_fd < 0 && errno != EEXIST) break;
  }
  FileDescriptor fd(raw_fd);
  if (fd.Get() < 0) RaiseFileError(errno, "WriteFile", path);
  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    RaiseFileError(error, "WriteFile", path);
  };
  if (int error = WriteAll(fd.Get(), bytes)) fail(error);
  TakeFileAccess(fd.Get(), target, access);
  if (::fsync(fd.Get()) != 0) fail(errno);
  if (int error = fd.Close()) fail(error);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
  // The rename itself survives a power loss only once the folder is on disk.
  FileDescriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.Get() >= 0) ::fsync(folder_fd.Get());
}

std::string ReadTextFile(const std::string& path) {
  return DecodeCp1252(ReadFileBytes(path));
}

void WriteTextFile(const std::string& path, std::string_view utf8, Unencodable unencodable) {
  WriteFileBytes(path, EncodeCp1252(utf8, unencodable));
}

}  // namespace halcyra::platform
