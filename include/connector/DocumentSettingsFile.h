#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace halcyra::connector {

// Folders.qvl: one Document element per kind of interchange document, telling
// where its files are picked up and put, how they are named and split into rows,
// and whether they also travel by FTP. Kept scrambled on disk.
class DocumentSettingsFile {
 public:
  // The Code of the clearinghouse's own notification messages.
  static constexpr const char* kNotificationCode = "QVLNOTIFMSG";

  // Folders.qvl in the program folder.
  static std::string DefaultPath();

  // Loads the file. A missing file raises its file-system error; a file that is not
  // XML raises "Interchange Documents Settings not Found!".
  static DocumentSettingsFile Load(const std::string& path = DefaultPath());
  // Loads the file, or starts from an empty <Folders/> when there is none.
  static DocumentSettingsFile LoadOrCreate(const std::string& path = DefaultPath());

  void Save(const std::string& path = DefaultPath()) const;

  pugi::xml_node Root() const { return document_.document_element(); }
  std::vector<pugi::xml_node> Documents() const;
  pugi::xml_node FindById(long id) const;
  pugi::xml_node FindByCode(const std::string& code) const;

  // A folder attribute (InputPath, OutputPath, HistoryPath) with a trailing
  // separator when it is not empty.
  static std::string Folder(const pugi::xml_node& document, const char* attribute);
  // A document's FTPPort as a number; raises 13 (type mismatch) when it is none.
  static long FtpPort(const pugi::xml_node& document, const char* source);

  const pugi::xml_document& Document() const { return document_; }

 private:
  pugi::xml_document document_;
};

}  // namespace halcyra::connector
