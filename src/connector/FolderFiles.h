#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Folder work shared by the sending and FTP operations of CFileTransfer.
namespace halcyra::connector::folder_files {

// Regular files of a folder whose names match a pattern ("*.*" or "*" = all; other
// patterns as shell wildcards, letter case ignored), in name order.
std::vector<std::string> Matching(const std::string& folder, const std::string& pattern);

// The number of regular files in a folder.
long CountFiles(const std::string& folder);

std::int64_t FileSize(const std::string& path);

// Moves a file into a folder, replacing a file of the same name there (across file
// systems by copy and delete); with no folder, deletes it. File errors are raised.
void MoveToHistoryOrDelete(const std::string& path, const std::string& history_folder);

}  // namespace halcyra::connector::folder_files
