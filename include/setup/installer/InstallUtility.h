#pragma once

#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"

namespace halcyra::setup::installer {

// The installation utility: where the product is installed, and the registration of
// its component libraries in the installation's components.reg.
//
// The root is the folder given to the constructor, else HALCYRA_INSTALL_ROOT, else
// the prefix the build installs into. Registering a library writes, in the
// components.reg beside it, one line for each identifier the library provides; which
// identifiers those are is read from the registration file of the running programs
// (the service pack's own, whose libraries carry the same file names). The file is
// rewritten atomically, so a failure leaves it as it was.
//
// Owns nothing but its root text. Not thread-safe: two objects that register in the
// same installation at once may lose each other's lines.
class InstallUtility : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "InstallUtility.InstallUtility";

  InstallUtility();
  explicit InstallUtility(std::string root);

  std::string InstallRoot() const;

  // Raises kFileNotFound for a missing file, kCannotRegisterComponent for a file that
  // is not a component library this system knows, and the file errors of writing the
  // registration file. Returns 0.
  long RegisterFile(const std::string& Path);
  // Removes the lines of the library (an absolute path). Raises kFileNotFound for a
  // missing file and the file errors of writing the registration file. Returns 0.
  long UnregisterFile(const std::string& Path);

  // The identifiers the running programs' registration file gives the library file
  // name, in the file's order.
  static std::vector<std::string> ProvidedIdentifiers(const std::string& library_file_name);

 private:
  std::string root_;
};

// The default root: HALCYRA_INSTALL_ROOT, else the build's install prefix.
std::string DefaultInstallRoot();

// True when the file starts as an ELF shared object does.
bool IsSharedObject(const std::string& path);

}  // namespace halcyra::setup::installer
