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
// Writes a temporary file beside the target, then renames it over the target, so
// a crash or a full disk never leaves a truncated file. The new file gets `mode`.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

// Single-byte text in Windows-1252 on disk, UTF-8 in memory.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, std::string_view utf8,
                   Unencodable unencodable = Unencodable::kQuestionMark);

// Raises the platform error that matches errno for an operation on path.
[[noreturn]] void RaiseFileError(int error_number, const std::string& source,
                                 const std::string& path);

}  // namespace halcyra::platform
