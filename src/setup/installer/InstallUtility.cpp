/*
 * Registers and unregisters component libraries in a components.reg file beside each library, one
 * "identifier, tab, library path" line per class. RegisterFile learns which identifiers a library
 * provides from the platform registry by file name, checks that it is an ELF shared object, then
 * rewrites the registry beside it; UnregisterFile drops every line naming that path. Each rewrite
 * goes through ReplaceFileAtomically.
 */
#include "setup/installer/InstallUtility.h"

#include <elf.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileIo.h"
#include "platform/OsServices.h"

namespace halcyra::setup::installer {
namespace {

namespace fs = std::filesystem;

struct RegistryLine {
  std::string identifier;
  std::string library;
};

// A missing or unreadable file reads as empty; lines with no tab or an empty identifier are
// skipped, and everything after the first tab is the library path.
std::vector<RegistryLine> ReadRegistry(const std::string& path) {
  std::vector<RegistryLine> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return lines;
}

void WriteRegistry(const std::string& path, const std::vector<RegistryLine>& lines) {
  std::ostringstream text;
  for (const RegistryLine& line : lines) text << line.identifier << '\t' << line.library << '\n';
  platform::ReplaceFileAtomically(path, text.str());
}

std::string RegistryBeside(const std::string& library) {
  return (fs::path(library).parent_path() / "components.reg").string();
}

// Compared as text after normalising: "/opt/h/./lib/a.so" equals "/opt/h/lib/a.so", but symbolic
// links are not followed.
bool SameFile(const std::string& a, const std::string& b) {
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

}  // namespace

std::string DefaultInstallRoot() {
  std::string root = platform::GetEnvironment("HALCYRA_INSTALL_ROOT");
  return root.empty() ? std::string(HALCYRA_DEFAULT_INSTALL_ROOT) : root;
}

bool IsSharedObject(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The 16 identification bytes plus the first two bytes of e_type, which follows them directly in
  // both 32-bit and 64-bit headers.
  unsigned char header[EI_NIDENT + 2] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (header[EI_MAG0] != ELFMAG0 || header[EI_MAG1] != ELFMAG1 || header[EI_MAG2] != ELFMAG2 ||
      header[EI_MAG3] != ELFMAG3)
    return false;
  // The byte order of e_type comes from EI_DATA: a little-endian shared object stores 03 00, which
  // is read here as 3, ET_DYN.
  const unsigned type = header[EI_DATA] == ELFDATA2MSB
                            ? (unsigned{header[EI_NIDENT]} << 8U) | header[EI_NIDENT + 1]
                            : (unsigned{header[EI_NIDENT + 1]} << 8U) | header[EI_NIDENT];
  return type == ET_DYN;
}

InstallUtility::InstallUtility() : root_(DefaultInstallRoot()) {}

InstallUtility::InstallUtility(std::string root) : root_(std::move(root)) {}

std::string InstallUtility::InstallRoot() const {
  return root_;
}

std::vector<std::string> InstallUtility::ProvidedIdentifiers(const std::string& library_file_name) {
  std::vector<std::string> identifiers;
  for (const RegistryLine& line : ReadRegistry(platform::ComponentRegistryPath()))
    if (fs::path(line.library).filename() == library_file_name)
      identifiers.push_back(line.identifier);
  return identifiers;
}

long InstallUtility::RegisterFile(const std::string& Path) {
  const std::string source = "InstallUtility.RegisterFile";
  if (!platform::FileExists(Path))
    platform::RaisePlatformError(platform::kFileNotFound, source, Path);
  std::vector<std::string> identifiers = ProvidedIdentifiers(fs::path(Path).filename().string());
  if (identifiers.empty() || !IsSharedObject(Path))
    platform::RaisePlatformError(platform::kCannotRegisterComponent, source, Path);

  const std::string registry = RegistryBeside(Path);
  std::vector<RegistryLine> lines;
  // A line is dropped when it already names this library or one of its identifiers, so each
  // identifier ends with exactly one line, and it points at Path.
  for (RegistryLine& line : ReadRegistry(registry)) {
    bool taken = SameFile(line.library, Path);
    for (const std::string& identifier : identifiers)
      taken = taken || line.identifier == identifier;
    if (!taken) lines.push_back(std::move(line));
  }
  for (std::string& identifier : identifiers) lines.push_back({std::move(identifier), Path});
  WriteRegistry(registry, lines);
  return 0;
}

long InstallUtility::UnregisterFile(const std::string& Path) {
  const std::string source = "InstallUtility.UnregisterFile";
  if (!platform::FileExists(Path))
    platform::RaisePlatformError(platform::kFileNotFound, source, Path);
  const std::string registry = RegistryBeside(Path);
  std::vector<RegistryLine> lines = ReadRegistry(registry);
  const auto before = lines.size();
  std::erase_if(lines, [&](const RegistryLine& line) { return SameFile(line.library, Path); });
  // The registry is rewritten only when a line was removed, so unregistering an unlisted library
  // leaves the file untouched.
  if (lines.size() != before) WriteRegistry(registry, lines);
  return 0;
}

}  // namespace halcyra::setup::installer
