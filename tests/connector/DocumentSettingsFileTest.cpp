#include "connector/DocumentSettingsFile.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "platform/ScrambledXml.h"

using namespace halcyra::connector;
using namespace halcyra::platform;

TEST(DocumentSettingsFile, ScrambledOnDiskAndFoundByIdAndCode) {
  TempFolder temp;
  const std::string path = temp.File("Folders.qvl");
  DocumentSettingsFile file = DocumentSettingsFile::LoadOrCreate(path);
  for (auto [id, code] : {std::pair{"0", "X12"}, {"3", "QVLNOTIFMSG"}}) {
    pugi::xml_node document = file.Root().append_child("Document");
    document.append_attribute("ID").set_value(id);
    document.append_attribute("Code").set_value(code);
    document.append_attribute("InputPath").set_value("/in");
  }
  file.Save(path);

  const std::string on_disk = ReadFileBytes(path);
  EXPECT_EQ(on_disk.find("Document"), std::string::npos) << "no readable XML on disk";
  EXPECT_EQ(ScrambleBytes(on_disk),
            R"(<Folders><Document ID="0" Code="X12" InputPath="/in"></Document>)"
            R"(<Document ID="3" Code="QVLNOTIFMSG" InputPath="/in"></Document></Folders>)");

  DocumentSettingsFile loaded = DocumentSettingsFile::Load(path);
  EXPECT_STREQ(loaded.FindById(3).attribute("Code").value(), "QVLNOTIFMSG");
  EXPECT_STREQ(loaded.FindByCode("X12").attribute("ID").value(), "0");
  EXPECT_FALSE(loaded.FindByCode("X12' or '1'='1"));
  EXPECT_EQ(DocumentSettingsFile::Folder(loaded.FindById(0), "InputPath"), "/in/");
  EXPECT_EQ(DocumentSettingsFile::Folder(loaded.FindById(0), "HistoryPath"), "");
  EXPECT_EQ(loaded.Documents().size(), 2u);
}

TEST(DocumentSettingsFile, UnloadableAndMissingFiles) {
  TempFolder temp;
  const std::string path = temp.File("Folders.qvl");
  try {
    DocumentSettingsFile::Load(path);
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kFileNotFound);
  }
  WriteFileBytes(path, "<Folders/>");  // plain text is not a scrambled file
  try {
    DocumentSettingsFile::Load(path);
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), static_cast<std::int32_t>(0x80040066));
    EXPECT_EQ(error.source(), "CFileTransfer");
    EXPECT_EQ(error.description(), "Interchange Documents Settings not Found!");
  }
}
