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

TEST(FileIo, AtomicReplaceGivesNewFilesTheModeKeepsExistingOnesAndLeavesNoTemporaryFile) {
  TempFolder temp;
  const std::string path = temp.path() + "/secret.txt";
  ReplaceFileAtomically(path, "new", 0600);
  auto perms = [&] {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(perms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  std::filesystem::permissions(path, std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  ReplaceFileAtomically(path, "newer", 0600);
  EXPECT_EQ(ReadFileBytes(path), "newer");
  EXPECT_EQ(perms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                         std::filesystem::perms::group_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}
