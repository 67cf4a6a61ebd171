#include "settings/CTWSettFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "ErrorOf.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"

using namespace halcyra::platform;
using namespace halcyra::settings;

namespace {

std::string Unscrambled(const std::string& path) {
  return ScrambleBytes(ReadFileBytes(path));
}

void WriteScrambled(const std::string& path, const std::string& cp1252_xml) {
  WriteFileBytes(path, ScrambleBytes(cp1252_xml));
}

// A settings file in a fresh folder that plays the installation folder.
struct SettingsFixture : ::testing::Test {
  TempFolder home;
  TempFolder local_app_data;
  ScopedEnv home_env{"HALCYRA_HOME", home.path()};
  ScopedEnv app_data_env{"LocalAppData", local_app_data.path()};
  std::string default_path = home.File("Settings.tws");
};

}  // namespace

TEST_F(SettingsFixture, NewInstallationCreatesTheEmptyDocumentThenReportsTheMissingKey) {
  CTWSettFile settings;
  try {
    settings.GetTWSetting("sServer");
    FAIL() << "expected Setting not found";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), static_cast<std::int32_t>(0x8004000A));
    EXPECT_EQ(error.source(), "Settings.GetTWSetting");
    EXPECT_EQ(error.description(), "Setting not found: sServer");
  }
  EXPECT_EQ(Unscrambled(default_path), "<Settings></Settings>");
  EXPECT_EQ(settings.SettingsPath(), default_path);
}

TEST_F(SettingsFixture, SetGetDeleteKeepTheDocumentedLayout) {
  // Each step runs on a fresh object, so every result also proves what is on disk.
  struct Step {
    std::string operation, key, value;
    std::string file_after;
  } steps[] = {
      {"set", "sServer", "host.example", "<Settings><sServer>host.example</sServer></Settings>"},
      {"set", "bSSL", "True",
       "<Settings><sServer>host.example</sServer><bSSL>True</bSSL></Settings>"},
      // Replacing keeps the element's position.
      {"set", "sServer", "other", "<Settings><sServer>other</sServer><bSSL>True</bSSL></Settings>"},
      // An empty value is an element with an empty text.
      {"set", "sEmpty", "",
       "<Settings><sServer>other</sServer><bSSL>True</bSSL><sEmpty></sEmpty></Settings>"},
      // Deleting an absent key rewrites the file unchanged.
      {"del", "sMissing", "",
       "<Settings><sServer>other</sServer><bSSL>True</bSSL><sEmpty></sEmpty></Settings>"},
      {"del", "bSSL", "", "<Settings><sServer>other</sServer><sEmpty></sEmpty></Settings>"},
  };
  for (const auto& step : steps) {
    CTWSettFile settings;
    if (step.operation == "set")
      settings.SetTWSetting(step.key, step.value);
    else
      settings.DelTWSetting(step.key);
    EXPECT_EQ(Unscrambled(default_path), step.file_after) << step.operation << " " << step.key;
  }
  CTWSettFile reader;
  EXPECT_EQ(reader.GetTWSetting("sServer"), "other");
  EXPECT_EQ(reader.GetTWSetting("sEmpty"), "");
  EXPECT_EQ(ErrorOf([&] { reader.GetTWSetting("bSSL"); }).number(), kSettingNotFound);
}

TEST_F(SettingsFixture, SpecialCharactersRoundTripAsWindows1252) {
  const std::string value = "caf\xC3\xA9 <&> \xE2\x98\x83";  // é and a snowman
  CTWSettFile().SetTWSetting("sPassword", value);
  EXPECT_EQ(Unscrambled(default_path),
            "<Settings><sPassword>caf\xE9 &lt;&amp;&gt; &#9731;</sPassword></Settings>");
  EXPECT_EQ(CTWSettFile().GetTWSetting("sPassword"), value);
  EXPECT_EQ(std::filesystem::status(default_path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SettingsFixture, ReadsAFileScrambledElsewhere) {
  WriteScrambled(default_path,
                 "<Settings><ConnectionString>Data Source=c:\\x.mdb</ConnectionString>"
                 "<sName>Jos\xE9</sName><sBlank/></Settings>");
  CTWSettFile settings;
  EXPECT_EQ(settings.GetTWSetting("ConnectionString"), "Data Source=c:\\x.mdb");
  EXPECT_EQ(settings.GetTWSetting("sName"), "Jos\xC3\xA9");
  EXPECT_EQ(settings.GetTWSetting("sBlank"), "");
}

TEST_F(SettingsFixture, PathResolution) {
  TempFolder other;
  struct Case {
    std::string requested;
    std::string expected;
  } cases[] = {
      {other.path() + "\\", other.File("settings.tws")},
      {other.path() + "/", other.File("settings.tws")},
      {other.File("custom.tws"), other.File("custom.tws")},
  };
  for (const auto& c : cases) {
    CTWSettFile settings;
    settings.SetSettingsPath(c.requested);
    EXPECT_EQ(settings.SettingsPath(), "") << "resolved only by the first operation";
    settings.SetTWSetting("k", "v");
    EXPECT_EQ(settings.SettingsPath(), c.expected);
    EXPECT_TRUE(FileExists(c.expected));
    // A path set after the first operation has no effect on the object.
    settings.SetSettingsPath(home.File("ignored.tws"));
    settings.SetTWSetting("k", "w");
    EXPECT_EQ(settings.SettingsPath(), c.expected);
  }
}

TEST_F(SettingsFixture, VirtualStoreCopyIsUsedWhenTheProgramFolderHasNone) {
  const std::string mirrored = local_app_data.path() + "/VirtualStore" + default_path;
  std::filesystem::create_directories(std::filesystem::path(mirrored).parent_path());
  WriteScrambled(mirrored, "<Settings><sUserName>practice</sUserName></Settings>");
  CTWSettFile settings;
  EXPECT_EQ(settings.GetTWSetting("sUserName"), "practice");
  EXPECT_EQ(settings.SettingsPath(), mirrored);
  EXPECT_FALSE(FileExists(default_path));
}

TEST_F(SettingsFixture, UnloadableAndEmptyFiles) {
  struct Case {
    std::string content;
    std::int32_t error;
  } cases[] = {
      {"", kSettingNotFound},  // zero bytes: a new file
      {ScrambleBytes("not xml at all"), kSettingsNotLoaded},
      {"<Settings></Settings>", kSettingsNotLoaded},  // never scrambled
  };
  for (const auto& c : cases) {
    WriteFileBytes(default_path, c.content);
    CTWSettFile settings;
    EXPECT_EQ(ErrorOf([&] { settings.GetTWSetting("x"); }).number(), c.error) << c.content;
    // The object does not read the file again.
    if (c.error == kSettingsNotLoaded) {
      EXPECT_EQ(ErrorOf([&] { settings.SetTWSetting("x", "1"); }).number(), kSettingsNotLoaded);
    }
  }
}

TEST_F(SettingsFixture, AFailedWriteLeavesThePreviousFileIntact) {
  CTWSettFile settings;
  settings.SetTWSetting("sPassword", "secret");
  const std::string before = ReadFileBytes(default_path);

  // A file size limit makes the write fail like a full disk, even for root.
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  std::int32_t error =
      ErrorOf([&] { settings.SetTWSetting("sBig", std::string(10000, 'x')); }).number();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(error, kDiskFull);
  EXPECT_EQ(ReadFileBytes(default_path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1)
      << "the temporary file is removed";
}

TEST(SettingsRegistry, CreatableByProgId) {
  EXPECT_NE(CreateObjectAs<CTWSettFile>("TWSettFile.CTWSettFile"), nullptr);
}
