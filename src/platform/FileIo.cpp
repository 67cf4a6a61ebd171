#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/AutomationError.h"

namespace halcyra::platform {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error a deferred write may surface at close.
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Returns 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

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
  if (fd.get() < 0) RaiseFileError(errno, "ReadFile", path);
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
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
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) RaiseFileError(errno, "WriteFile", path);
  if (int error = WriteAll(fd.get(), bytes)) RaiseFileError(error, "WriteFile", path);
  if (int error = fd.Close()) RaiseFileError(error, "WriteFile", path);
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string temp = path + ".XXXXXX";
  FileDescriptor fd(::mkstemp(temp.data()));
  if (fd.get() < 0) RaiseFileError(errno, "WriteFile", path);
  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    RaiseFileError(error, "WriteFile", path);
  };
  if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) fail(errno);
  if (int error = WriteAll(fd.get(), bytes)) fail(error);
  if (::fsync(fd.get()) != 0) fail(errno);
  if (int error = fd.Close()) fail(error);
  if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
}

std::string ReadTextFile(const std::string& path) {
  return DecodeCp1252(ReadFileBytes(path));
}

void WriteTextFile(const std::string& path, std::string_view utf8, Unencodable unencodable) {
  WriteFileBytes(path, EncodeCp1252(utf8, unencodable));
}

}  // namespace halcyra::platform
