#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"

using namespace halcyra::platform;

TEST(FileIo, ReadErrorsUseThePlatformNumbers) {
  TempFolder temp;
  struct Case {
    std::string path;
    std::int32_t number;
  } cases[] = {
      {temp.path() + "/missing.txt", kFileNotFound},
      {temp.path() + "/no/such/folder.txt", kPathNotFound},
  };
  for (const auto& c : cases) {
    try {
      ReadFileBytes(c.path);
      ADD_FAILURE() << c.path;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.number(), c.number) << c.path;
      EXPECT_NE(error.description().find(c.path), std::string::npos);
    }
  }
}

TEST(FileIo, TextFilesAreWindows1252OnDisk) {
  TempFolder temp;
  const std::string path = temp.path() + "/text.txt";
  WriteTextFile(path, "caf\xC3\xA9 \xE2\x98\x83");
  EXPECT_EQ(ReadFileBytes(path), "caf\xE9 ?");
  EXPECT_EQ(ReadTextFile(path), "caf\xC3\xA9 ?");
}

TEST(FileIo, AtomicReplaceSetsModeAndLeavesNoTemporaryFile) {
  TempFolder temp;
  const std::string path = temp.path() + "/secret.txt";
  WriteFileBytes(path, "old");
  ReplaceFileAtomically(path, "new", 0600);
  EXPECT_EQ(ReadFileBytes(path), "new");
  auto perms = std::filesystem::status(path).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}
