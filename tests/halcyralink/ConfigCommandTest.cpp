// halcyralink config: what it refuses before any window opens.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempFolder.h"
#include "platform/FileIo.h"

namespace {

ProgramRun RunConfig(const TempFolder& home, const EnvChanges& env = {}) {
  return RunInHome(home.path(), "config", {}, env);
}

TEST(ConfigCommand, RefusedWithoutAnInstallationOrADisplay) {
  TempFolder home;
  ProgramRun run = RunConfig(home);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.err.find("halcyralink: no installation in " + home.path()), std::string::npos)
      << run.err;
  EXPECT_FALSE(halcyra::platform::FileExists(home.File("Settings.tws")));

  ProgramRun set_up =
      RunProgram("--home '" + home.path() +
                     "' configure --server ch.example --user practice1 --password-stdin",
                 "Bayside#2026\n");
  ASSERT_EQ(set_up.status, 0) << set_up.output;
  const std::string before = halcyra::platform::ReadFileBytes(home.File("Settings.tws"));
  run = RunConfig(home, {{"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"QT_QPA_PLATFORM", std::nullopt}});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.err.find("config opens a window and needs a display"), std::string::npos)
      << run.err;
  EXPECT_EQ(halcyra::platform::ReadFileBytes(home.File("Settings.tws")), before);

  run = RunProgram("config --help");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.out.find("--first-time"), std::string::npos) << run.out;
}

}  // namespace
