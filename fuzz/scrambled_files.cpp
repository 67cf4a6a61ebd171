// The scrambled XML files of the program folder as the engine reads them: the
// settings file with every setting value converted (CSettings), the server list
// and the document settings with each document's folders, FTP port and
// description. The input is the plain text; the harness scrambles it as the file
// holds it (the scrambling is one to one, so every file is reachable).
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "connector/ReceivedMessage.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"
#include "settings/CTWSettFile.h"

using namespace halcyra;

namespace {

void ReadSettings(const std::string& path) {
  auto file = std::make_shared<settings::CTWSettFile>();
  file->SetSettingsPath(path);
  const connector::CSettings settings(file);
  (void)settings.GetServers();
}

void ReadDocuments(const std::string& path) {
  const connector::DocumentSettingsFile documents = connector::DocumentSettingsFile::Load(path);
  for (const pugi::xml_node& document : documents.Documents()) {
    (void)connector::DocumentSettingsFile::Folder(document, "OutputPath");
    (void)connector::ReceivedMessage::ForDocument("1", document);
    try {
      (void)connector::DocumentSettingsFile::FtpPort(document, "fuzz");
    } catch (const platform::AutomationError&) {
      // a port that is no number
    }
  }
}

template <typename Read>
void Attempt(Read&& read, const std::string& path) {
  try {
    read(path);
  } catch (const platform::AutomationError&) {
    // an unusable file: the engine reports it
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Servers.qvl is read from the program folder.
  ::setenv("HALCYRA_HOME", fuzz::ScratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string scrambled = platform::ScrambleBytes(fuzz::Text(data, size));
  fuzz::WriteScratchFile("Servers.qvl", scrambled);
  Attempt(ReadSettings, fuzz::WriteScratchFile("Settings.tws", scrambled));
  Attempt(ReadDocuments, fuzz::WriteScratchFile("Folders.qvl", scrambled));
  return 0;
}
