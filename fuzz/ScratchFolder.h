#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// A private folder for the files a harness hands its reader (made once per process,
// under $TMPDIR). Each harness runs on one thread.
namespace halcyra::fuzz {

inline const std::string& ScratchFolder() {
  static const std::string kFolder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/halcyra-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return kFolder;
}

// Writes a file of the scratch folder and returns its path. Not synced: a harness
// writes thousands a second.
inline std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  const std::string path = ScratchFolder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace halcyra::fuzz
