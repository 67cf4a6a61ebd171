/*
 * Loads, searches and saves the document settings, kept as scrambled XML and by default in
 * Folders.qvl in the component folder: a Folders root whose Document elements carry ID, Code,
 * folder and FTP attributes. Load raises an error when the file cannot be read. LoadOrCreate
 * instead starts from an empty Folders root when the file is absent. Lookups walk the Document
 * children and return an empty node when nothing matches, and Folder and FtpPort read and check
 * single attributes of a found document.
 */
#include "connector/DocumentSettingsFile.h"

#include <cstdlib>

#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/ProgramFolder.h"
#include "platform/ScrambledXml.h"

namespace halcyra::connector {

std::string DocumentSettingsFile::DefaultPath() {
  return platform::ComponentFolder() + "/Folders.qvl";
}

DocumentSettingsFile DocumentSettingsFile::Load(const std::string& path) {
  DocumentSettingsFile file;
  if (!platform::LoadScrambledXml(path, file.document_))
    platform::RaisePlatformError(platform::kDocumentSettingsNotFound, "CFileTransfer");
  return file;
}

DocumentSettingsFile DocumentSettingsFile::LoadOrCreate(const std::string& path) {
  // A file that exists but cannot be read still raises the error through Load; only a missing file
  // gets a fresh root.
  if (platform::FileExists(path)) return Load(path);
  DocumentSettingsFile file;
  file.document_.append_child("Folders");
  return file;
}

void DocumentSettingsFile::Save(const std::string& path) const {
  // FTP passwords live here: readable by the owner only.
  platform::SaveScrambledXml(path, document_, 0600);
}

// Every element child is listed, whatever its name, whereas the lookups below consider only
// Document elements.
std::vector<pugi::xml_node> DocumentSettingsFile::Documents() const {
  std::vector<pugi::xml_node> documents;
  for (pugi::xml_node child : Root().children())
    if (child.type() == pugi::node_element) documents.push_back(child);
  return documents;
}

// Compared attribute by attribute rather than through an XPath built from the value,
// so a code or identifier from outside cannot change the query.
pugi::xml_node DocumentSettingsFile::FindById(long id) const {
  // The text is compared exactly, so a stored ID of "07" never matches id 7.
  const std::string text = std::to_string(id);
  for (pugi::xml_node document : Root().children("Document"))
    if (text == document.attribute("ID").value()) return document;
  return {};
}

pugi::xml_node DocumentSettingsFile::FindByCode(const std::string& code) const {
  for (pugi::xml_node document : Root().children("Document"))
    if (code == document.attribute("Code").value()) return document;
  return {};
}

std::string DocumentSettingsFile::Folder(const pugi::xml_node& document, const char* attribute) {
  std::string folder = document.attribute(attribute).value();
  // For example "C:\in" becomes "C:\in/", "/data/in/" stays as it is, and an empty value stays
  // empty so callers can tell that no folder is set.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

long DocumentSettingsFile::FtpPort(const pugi::xml_node& document, const char* source) {
  const char* text = document.attribute("FTPPort").value();
  char* end = nullptr;
  long port = std::strtol(text, &end, 10);
  // "21" passes, but "", "21x", "0" and "70000" all raise a type mismatch that quotes the stored
  // text.
  if (end == text || *end != '\0' || port <= 0 || port > 65535)
    platform::RaisePlatformError(platform::kTypeMismatch, source,
                                 std::string("FTPPort \"") + text + "\"");
  return port;
}

}  // namespace halcyra::connector
