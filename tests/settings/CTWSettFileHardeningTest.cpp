// The settings file against hostile keys, shared installations and killed writers.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ErrorOf.h"
#include "TempFolder.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "settings/CTWSettFile.h"

using namespace halcyra::platform;
using namespace halcyra::settings;
namespace fs = std::filesystem;

namespace {

std::string Unscrambled(const std::string& path) {
  return ScrambleBytes(ReadFileBytes(path));
}

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::vector<std::string> Temporaries(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(name + ".tmp.", 0) == 0)
      found.push_back(entry.path().string());
  return found;
}

std::unique_ptr<CTWSettFile> At(const std::string& path) {
  auto settings = std::make_unique<CTWSettFile>();
  settings->SetSettingsPath(path);
  return settings;
}

// The pid of a process that has ended.
pid_t EndedPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(SettingsHardening, KeysThatSelectTheRootOrNoSettingAreRefused) {
  TempFolder folder;
  const std::string path = folder.File("Settings.tws");
  {
    auto settings = At(path);
    settings->SetTWSetting("sServer", "host.example");
    settings->SetTWSetting("sUserName", "practice1");
  }
  const std::string before = Unscrambled(path);
  for (const char* key : {".", "/", "..", "/Settings", "//Settings", "self::node()", "sServer/..",
                          "sServer/text()"}) {
    auto settings = At(path);
    EXPECT_EQ(ErrorOf([&] { settings->DelTWSetting(key); }).number(), kInvalidSettingName) << key;
    EXPECT_EQ(ErrorOf([&] { settings->SetTWSetting(key, "x"); }).number(), kInvalidSettingName)
        << key;
    EXPECT_EQ(Unscrambled(path), before) << key;
  }
  // Plain keys still work, and the file still holds every setting.
  auto settings = At(path);
  settings->DelTWSetting("sUserName");
  EXPECT_EQ(At(path)->GetTWSetting("sServer"), "host.example");
}

TEST(SettingsHardening, ValuesComeBackByteForByte) {
  TempFolder folder;
  const std::string path = folder.File("Settings.tws");
  const std::vector<std::string> values = {
      "line1\r\nline2",           "cr\ronly", "\r", " ", "  padded  ", "tab\there",
      "caf\xC3\xA9 \xE2\x82\xAC", "a\nb"};
  {
    auto settings = At(path);
    for (std::size_t i = 0; i < values.size(); ++i)
      settings->SetTWSetting("sValue" + std::to_string(i), values[i]);
  }
  auto reloaded = At(path);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(reloaded->GetTWSetting("sValue" + std::to_string(i)), values[i]) << i;
}

TEST(SettingsHardening, WritesKeepModeGroupAndSymlinkAndNewFilesArePrivate) {
  TempFolder folder;
  const std::string fresh = folder.File("fresh.tws");
  At(fresh)->SetTWSetting("sServer", "a");
  EXPECT_EQ(ModeOf(fresh), 0600u);

  // A group-shared installation stays shared.
  const std::string shared = folder.File("shared.tws");
  At(shared)->SetTWSetting("sServer", "a");
  ASSERT_EQ(::chmod(shared.c_str(), 0660), 0);
  gid_t group = getegid();
  if (geteuid() == 0) group = 1;  // root may hand the file to another group
  ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), group), 0);
  At(shared)->SetTWSetting("sServer", "b");
  struct stat info {};
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(At(shared)->GetTWSetting("sServer"), "b");

  // Written through a link: the link stays, its target changes.
  fs::create_directory(folder.File("real"));
  const std::string target = folder.File("real/Settings.tws");
  At(target)->SetTWSetting("sServer", "a");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = folder.File("Settings.tws");
  fs::create_symlink("real/Settings.tws", link);
  At(link)->SetTWSetting("sServer", "via link");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(At(target)->GetTWSetting("sServer"), "via link");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_TRUE(Temporaries(folder.path(), "Settings.tws").empty());
  EXPECT_TRUE(Temporaries(folder.File("real"), "Settings.tws").empty());
}

TEST(SettingsHardening, WritersKilledMidWriteLeaveNoTemporaryBehind) {
  TempFolder folder;
  const std::string path = folder.File("Settings.tws");
  const std::string writer =
      (fs::read_symlink("/proc/self/exe").parent_path() / "settings_writer").string();
  int leftovers = 0;
  for (int round = 0; round < 24; ++round) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execl(writer.c_str(), writer.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // Let it finish none or one write, then kill it a little later, wherever it is.
    char dot;
    if (round % 2 == 1) {
      ASSERT_EQ(read(out[0], &dot, 1), 1) << "the writer stopped";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 7)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    for (const std::string& temporary : Temporaries(folder.path(), "Settings.tws")) {
      EXPECT_EQ(ModeOf(temporary), 0600u) << "a copy of the password must stay private";
      ++leftovers;
    }
    // Whatever the kill interrupted, the file itself is whole: the empty document of
    // the first load, or a complete value.
    if (fs::exists(path)) {
      const std::string text = Unscrambled(path);
      EXPECT_TRUE(text == "<Settings></Settings>" || text.size() > 256u * 1024) << text.size();
    }
  }
  // The next write clears what killed writers left, and only that: a temporary of a
  // running process stays.
  const std::string dead = path + ".tmp." + std::to_string(EndedPid()) + ".abcdefgh";
  const std::string running = path + ".tmp." + std::to_string(getppid()) + ".abcdefgh";
  WriteFileBytes(dead, "stale");
  WriteFileBytes(running, "in progress");
  At(path)->SetTWSetting("sServer", "after");
  RecordProperty("TemporariesLeftByKills", leftovers);
  EXPECT_EQ(Temporaries(folder.path(), "Settings.tws"), std::vector<std::string>{running})
      << leftovers << " temporaries were left by the kills";
  EXPECT_EQ(At(path)->GetTWSetting("sServer"), "after");
}
