// The report store: its index NotifFiles.xml, where each listed report is looked
// for, and a stored report file. A listed path may have been edited or written by
// an older installation, but the report it names is always looked for inside the
// report folder, as one plain entry of it, or not at all (an empty path).
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "errviewer/NotifIndex.h"

using namespace halcyra::errviewer;

namespace {

void RequireInside(const std::string& folder, const std::string& path) {
  if (path.empty()) return;
  if (path.compare(0, folder.size(), folder) != 0) std::abort();
  const std::string name = path.substr(folder.size());
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = halcyra::fuzz::Text(data, size);
  const std::string folder = halcyra::fuzz::ScratchFolder() + "/";
  halcyra::fuzz::WriteScratchFile(NotifIndex::kFileName, bytes);
  const NotifIndex index(folder);
  for (const NotifEntry& entry : index.Entries())
    RequireInside(folder, index.StoredReportPath(entry));
  pugi::xml_document report;
  (void)LoadStoredReport(halcyra::fuzz::WriteScratchFile("report.xml", bytes), report);
  return 0;
}
