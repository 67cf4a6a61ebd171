#pragma once

#include <string>

namespace halcyra::setup::installer {

// The folders of one installation run, resolved once at its start.
//
// An installation is a folder with bin/ (the programs) and lib/ (the libraries,
// components.reg and the data files beside them), as `cmake --install` lays it out.
// The product folder is root/halcyralink when the root holds such a folder (a root
// shared with other software, /opt for example), else the root itself. The service
// pack is laid out the same way; its installer runs from its bin/ folder.
struct SetupFolders {
  std::string source;   // the service pack: the parent of the installer's own folder
  std::string root;     // what the installation utility names, with a trailing "/"
  std::string product;  // the installation being upgraded, with a trailing "/"

  std::string ProgramFolder() const { return product + "bin/"; }
  std::string LibraryFolder() const { return product + "lib/"; }
  std::string SourceFile(const std::string& relative) const { return source + "/" + relative; }
};

// The product's own folder inside a root that holds other software.
inline constexpr const char* kProductFolderName = "halcyralink";

// The product folder for a root (with or without its trailing "/").
std::string ProductFolder(const std::string& root);

// Resolves the folders for an installer whose service pack lies at `source`.
SetupFolders ResolveFolders(const std::string& source, const std::string& root);

// The service pack folder of the running installer: the parent of its bin/ folder.
std::string RunningServicePack();

}  // namespace halcyra::setup::installer
