// halcyralink config: what it refuses before any window opens, and its exit status
// after the dialog, driven by keys on a private X screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"
#include "VirtualScreen.h"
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

// A script tells the three ends apart: applied, closed without applying, and settings
// the dialog could not load (after the box that says why).
TEST(ConfigCommand, ExitStatusTellsAppliedFromCancelledFromFailed) {
  TempFolder home;
  ProgramRun set_up =
      RunProgram("--home '" + home.path() +
                     "' configure --server ch.example --user practice1 --password-stdin",
                 "Bayside#2026\n");
  ASSERT_EQ(set_up.status, 0) << set_up.output;
  const VirtualScreen screen;
  const auto config = [&](const std::vector<std::pair<const char*, const char*>>& presses) {
    StartedProgram program("--home '" + home.path() + "' config", {}, screen.Environment());
    for (const auto& [window, keys] : presses)
      EXPECT_TRUE(screen.TypeInto(window, keys)) << window << " never showed";
    return program.Wait();
  };
  constexpr const char* kDialog = "^HalcyraLink - Configuration$";
  constexpr const char* kBox = "^HalcyraLink$";

  // No server list: the box says so, and nothing is written.
  const std::string before = halcyra::platform::ReadFileBytes(home.File("Settings.tws"));
  ProgramRun run = config({{kBox, "Return"}});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.err.find("could not load the settings"), std::string::npos) << run.err;
  EXPECT_EQ(halcyra::platform::ReadFileBytes(home.File("Settings.tws")), before);

  std::filesystem::copy_file(std::string(HALCYRA_DATA_DIR) + "/Servers.qvl",
                             home.File("Servers.qvl"));
  run = config({{kDialog, "Escape"}});
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_EQ(run.out, "no changes applied\n");

  run = config({{kDialog, "alt+o"}, {kBox, "Return"}});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.out, "changes applied\n");
}

}  // namespace
