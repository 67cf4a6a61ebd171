#pragma once

#include <string>
#include <string_view>

// Files and folders that hold patient data (the claims database, stored error reports,
// report pages and their copies) are readable by their owner and the installation's
// group only: a new file is 0640 and a new folder 0750, less the process's umask, and
// both get the group of the installation folder where the process may give it. An
// existing file or folder keeps its mode, owner and group, so an administrator's choice
// stands. Free functions; safe from any thread. File errors raise the platform's file
// errors with the path.
namespace halcyra::platform {

inline constexpr unsigned kPrivateFileMode = 0640;
inline constexpr unsigned kPrivateFolderMode = 0750;

// The group of the installation folder (ComponentFolder()); -1 when it cannot be read.
long InstallationGroup();

// Writes the whole file atomically (ReplaceFileAtomically); a new file is private.
void WritePrivateFile(const std::string& path, std::string_view bytes);

// Creates an empty private file, for a file another library then fills (a database).
// Raises when anything (a file, a link) is at the path already.
void CreatePrivateFile(const std::string& path);

// Creates the folder and each missing parent as a private folder.
void CreatePrivateFolders(const std::string& path);

// Gives the file at path the mode and group of the existing file `like`: a file built
// beside another to replace it keeps what the one it replaces had. Nothing happens when
// `like` is no regular file.
void KeepFileAccess(const std::string& like, const std::string& path);

}  // namespace halcyra::platform
