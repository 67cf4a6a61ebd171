#include "setup/installer/SetupFolders.h"

#include <unistd.h>

#include <filesystem>

#include "platform/FileIo.h"

namespace halcyra::setup::installer {

namespace fs = std::filesystem;

std::string ProductFolder(const std::string& root) {
  std::string folder = root;
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (platform::FolderExists(folder + kProductFolderName))
    folder += std::string(kProductFolderName) + "/";
  return folder;
}

SetupFolders ResolveFolders(const std::string& source, const std::string& root) {
  SetupFolders folders;
  folders.source = source;
  while (folders.source.size() > 1 && folders.source.back() == '/') folders.source.pop_back();
  folders.root = root;
  if (folders.root.empty() || folders.root.back() != '/') folders.root += '/';
  folders.product = ProductFolder(folders.root);
  return folders;
}

std::string RunningServicePack() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path().string();
  return program.parent_path().parent_path().string();
}

}  // namespace halcyra::setup::installer
