#include "connector/FolderFiles.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace halcyra::connector::folder_files {
namespace {

constexpr const char* kSource = "CFileTransfer";

[[noreturn]] void Raise(const std::error_code& error, const std::string& path) {
  platform::RaiseFileError(error.value(), kSource, path);
}

}  // namespace

std::vector<std::string> Matching(const std::string& folder, const std::string& pattern) {
  const bool all = pattern.empty() || pattern == "*.*" || pattern == "*";
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) Raise(error, folder);
  for (const fs::directory_entry& entry : it) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored)) continue;
    std::string name = entry.path().filename().string();
    if (all || fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

long CountFiles(const std::string& folder) {
  return static_cast<long>(Matching(folder, "*").size());
}

std::int64_t FileSize(const std::string& path) {
  std::error_code error;
  auto size = fs::file_size(path, error);
  if (error) Raise(error, path);
  return static_cast<std::int64_t>(size);
}

void MoveToHistoryOrDelete(const std::string& path, const std::string& history_folder) {
  std::error_code error;
  if (history_folder.empty()) {
    fs::remove(path, error);
    if (error) Raise(error, path);
    return;
  }
  const fs::path target = fs::path(history_folder) / fs::path(path).filename();
  fs::rename(path, target, error);
  if (error == std::errc::cross_device_link) {
    error.clear();
    fs::copy_file(path, target, fs::copy_options::overwrite_existing, error);
    if (!error) fs::remove(path, error);
  }
  if (error) Raise(error, target.string());
}

}  // namespace halcyra::connector::folder_files
