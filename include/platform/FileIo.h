#pragma once

#include <string>
#include <string_view>

#include "platform/Cp1252.h"

namespace halcyra::platform {

// Whole-file access. Failures raise the platform's file errors (53 file not found,
// 76 path not found, 70 permission denied, 61 disk full, 75 anything else) with
// the path in the description.

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

std::string ReadFileBytes(const std::string& path);
// Truncates and writes in place.
void WriteFileBytes(const std::string& path, std::string_view bytes);
// Truncates and writes in place; with kNoFollow a symbolic link at path is refused
// (for names that come from outside).
enum class SymlinkPolicy { kFollow, kNoFollow };
void WriteFileBytes(const std::string& path, std::string_view bytes, SymlinkPolicy policy);

// Who may read a file that did not exist before it was written: its mode, less the
// process's umask, and its group (-1: the process's own).
struct NewFileAccess {
  unsigned mode = 0644;
  long group = -1;
};

// Writes a private (0600) temporary file beside the target, then renames it over the
// target, so a crash or a full disk never leaves a truncated file. A symbolic link
// is written through: its target is replaced and the link stays. An existing
// file keeps its mode, owner and group as far as the writer may set them; a new file
// gets `access` (or `mode` less the process's umask). Temporaries are named
// "<name>.tmp.<pid>.<random>"; ones left behind by a process that no longer runs
// (kill -9 mid-write) are removed on the next write.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const NewFileAccess& access);

// The file a path names after following symbolic links, also when the last link
// points at a file that does not exist yet.
std::string ResolveSymlinks(const std::string& path);

// Single-byte text in Windows-1252 on disk, UTF-8 in memory.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, std::string_view utf8,
                   Unencodable unencodable = Unencodable::kQuestionMark);

// Raises the platform error that matches errno for an operation on path.
[[noreturn]] void RaiseFileError(int error_number, const std::string& source,
                                 const std::string& path);

}  // namespace halcyra::platform
