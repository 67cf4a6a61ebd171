/*
 * Tests the file helpers. Read failures map to the platform error numbers and name the path. Text
 * files are stored as Windows-1252. Atomic replacement applies the mode only to new files and
 * leaves nothing behind. The private-file helpers give new files mode 0640 and new folders 0750,
 * both with the installation folder's group, while leaving what already exists alone. Each test
 * works inside its own TempFolder. The private-file test points HALCYRA_HOME at that folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ErrorOf.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"
#include "platform/PrivateFiles.h"

using namespace halcyra::platform;

TEST(FileIo, ReadErrorsUseThePlatformNumbers) {
  TempFolder temp;
  struct Case {
    std::string path;
    // A missing file in an existing folder gives kFileNotFound; a missing folder on the way gives
    // kPathNotFound. The description must contain the path in both cases.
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
  // The two-byte UTF-8 character becomes one byte on disk. The three-byte one has no Windows-1252
  // byte and is written as '?'. ReadTextFile converts the stored byte back to UTF-8, while
  // ReadFileBytes shows the raw bytes.
  WriteTextFile(path, "caf\xC3\xA9 \xE2\x98\x83");
  EXPECT_EQ(ReadFileBytes(path), "caf\xE9 ?");
  EXPECT_EQ(ReadTextFile(path), "caf\xC3\xA9 ?");
}

TEST(FileIo, AtomicReplaceGivesNewFilesTheModeKeepsExistingOnesAndLeavesNoTemporaryFile) {
  TempFolder temp;
  const std::string path = temp.path() + "/secret.txt";
  // The file does not exist yet, so the 0600 mode is applied.
  ReplaceFileAtomically(path, "new", 0600);
  auto perms = [&] {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(perms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Group read is added by hand before the second replace. The replace must keep it, which shows
  // the mode argument is ignored for an existing file.
  std::filesystem::permissions(path, std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  ReplaceFileAtomically(path, "newer", 0600);
  EXPECT_EQ(ReadFileBytes(path), "newer");
  EXPECT_EQ(perms(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                         std::filesystem::perms::group_read);
  // Exactly one entry is left in the folder, so no temporary file from the replacement remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

// Patient data: new files 0640 and folders 0750 with the installation folder's group;
// what exists keeps its mode and group.
TEST(PrivateFiles, NewOnesAreTheInstallationsAndExistingOnesKeepTheirAccess) {
  // A fixed umask makes the expected 0640 and 0750 independent of the mask the test runner
  // inherited.
  umask(022);
  TempFolder home;
  ScopedEnv env("HALCYRA_HOME", home.path());
  // Root can give the installation a group of its own; others keep their own group.
  if (geteuid() == 0) {
    // As root, the folder is moved to another group, so copying the group becomes visible.
    // Otherwise the user's own group is expected.
    ASSERT_EQ(chown(home.path().c_str(), -1, 4242), 0);
  }
  struct stat installation {};
  ASSERT_EQ(stat(home.path().c_str(), &installation), 0);
  // InstallationGroup reports the gid of the HALCYRA_HOME folder.
  EXPECT_EQ(InstallationGroup(), static_cast<long>(installation.st_gid));
  const auto access = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return std::pair<unsigned, gid_t>{info.st_mode & 07777, info.st_gid};
  };

  // The trailing slash names a folder, and both missing levels are created.
  CreatePrivateFolders(home.File("reports/2026/"));
  WritePrivateFile(home.File("reports/2026/report.xml"), "<r/>");
  CreatePrivateFile(home.File("claims.db"));
  for (const char* folder : {"reports", "reports/2026"})
    EXPECT_EQ(access(home.File(folder)), std::pair(0750u, installation.st_gid)) << folder;
  for (const char* file : {"reports/2026/report.xml", "claims.db"})
    EXPECT_EQ(access(home.File(file)), std::pair(0640u, installation.st_gid)) << file;
  // CreatePrivateFile leaves an empty file.
  EXPECT_EQ(ReadFileBytes(home.File("claims.db")), "");

  // Nothing already there is touched: a file is refused, a folder left as it is.
  EXPECT_EQ(ErrorOf([&] { CreatePrivateFile(home.File("reports/2026/report.xml")); }).number(),
            kPathFileAccess);
  // The parent folder is widened first. Creating a sibling folder under it must not reset the
  // parent to 0750.
  ASSERT_EQ(chmod(home.File("reports").c_str(), 0770), 0);
  CreatePrivateFolders(home.File("reports/2027"));
  EXPECT_EQ(access(home.File("reports")).first, 0770u);
  // A path that goes through an existing file fails as kPathNotFound.
  EXPECT_EQ(ErrorOf([&] { CreatePrivateFolders(home.File("claims.db/x")); }).number(),
            kPathNotFound);

  // Rewritten, or replaced by a file built beside it, a file keeps its access.
  ASSERT_EQ(chmod(home.File("reports/2026/report.xml").c_str(), 0660), 0);
  // Mode 0660 and the process's own group mark the file, so the next checks can tell kept access
  // from the defaults.
  ASSERT_EQ(chown(home.File("reports/2026/report.xml").c_str(), -1, getegid()), 0);
  WritePrivateFile(home.File("reports/2026/report.xml"), "<newer/>");
  EXPECT_EQ(access(home.File("reports/2026/report.xml")), std::pair(0660u, getegid()));
  WriteFileBytes(home.File("claims.db.new"), "built");
  // KeepFileAccess copies the mode and group of the first path onto the second, the file built
  // beside it.
  KeepFileAccess(home.File("reports/2026/report.xml"), home.File("claims.db.new"));
  EXPECT_EQ(access(home.File("claims.db.new")), std::pair(0660u, getegid()));
  // When the source is missing, the target keeps the access it already had.
  KeepFileAccess(home.File("missing"), home.File("claims.db.new"));
  EXPECT_EQ(access(home.File("claims.db.new")), std::pair(0660u, getegid()));
}
