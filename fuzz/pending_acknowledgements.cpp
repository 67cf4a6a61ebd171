// PendMrkDown.qvl as the receiver loads it at the start of a cycle: entries of an
// interrupted save are finished (their temporaries moved into place, or removed with
// the entry when not whole), then the ready ones are listed for the server. The
// file lies in the installation folder, where anyone who can write it could name any
// path: loading must touch nothing but this receiver's own temporaries. "@/" in the
// input stands for the harness's scratch folder, where a temporary waits beside a
// file that is no temporary; the harness aborts when loading removed or changed it.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "connector/PendingAcknowledgements.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"

using namespace halcyra;

namespace {

constexpr const char* kKept = "keep.txt";
constexpr const char* kKeptText = "keep";

// The scratch folder emptied, then a temporary waiting to be placed (as a save leaves
// it) and the file that must survive.
void Prepare() {
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchFolder()))
    std::filesystem::remove_all(entry.path());
  fuzz::WriteScratchFile(".halcyra-recv-1-1.part", "ISA*");
  fuzz::WriteScratchFile(kKept, kKeptText);
}

// The input with each "@/" naming the scratch folder.
std::string InScratchFolder(std::string text) {
  const std::string folder = fuzz::ScratchFolder() + "/";
  for (auto at = text.find("@/"); at != std::string::npos; at = text.find("@/", at + folder.size()))
    text.replace(at, 2, folder);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Prepare();
  connector::PendingAcknowledgements pending(
      fuzz::WriteScratchFile("PendMrkDown.qvl", InScratchFolder(fuzz::Text(data, size))));
  try {
    pending.Load();
  } catch (const platform::AutomationError&) {
    // a file that cannot be moved into place: the cycle stops with it
  }
  (void)pending.Count();
  pugi::xml_document request;
  pending.AppendTo(request.append_child("Request"));
  const std::string kept = fuzz::ScratchFolder() + "/" + kKept;
  if (!platform::FileExists(kept) || platform::ReadFileBytes(kept) != kKeptText) std::abort();
  return 0;
}
