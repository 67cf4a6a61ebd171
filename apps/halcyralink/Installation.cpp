#include "Installation.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "ExitCodes.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"

namespace halcyralink {

namespace fs = std::filesystem;
using namespace halcyra::platform;
using namespace halcyra::settings;

namespace {

std::string& ChosenHome() {
  static std::string home;
  return home;
}

std::string SettingsFilePath() {
  return Home() + "/Settings.tws";
}

}  // namespace

std::string DefaultHome() {
  std::string data = GetEnvironment("XDG_DATA_HOME");
  if (data.empty()) data = GetEnvironment("HOME") + "/.local/share";
  return data + "/halcyralink";
}

void AddHomeOption(CLI::App& command) {
  command.add_option("--home", ChosenHome(),
                     "Installation folder (default: HALCYRA_HOME, else " + DefaultHome() + ")");
}

void SelectHome() {
  std::string home = ChosenHome();
  if (home.empty()) home = GetEnvironment("HALCYRA_HOME");
  if (home.empty()) home = DefaultHome();
  // Every library finds the installation through HALCYRA_HOME; an absolute path keeps
  // it the same folder whatever the working folder.
  home = fs::absolute(home).lexically_normal().string();
  setenv("HALCYRA_HOME", home.c_str(), 1);
}

std::string Home() {
  return ComponentFolder();
}

void RequireInstallation() {
  std::error_code error;
  if (!fs::is_directory(Home(), error))
    throw UserError("no installation in " + Home() + ": the folder does not exist");
  // A missing or empty settings file would be created by the first read.
  if (fs::file_size(SettingsFilePath(), error) == 0 || error)
    throw UserError("no installation in " + Home() +
                    ": run `halcyralink create-database` or `configure` first");
}

std::string ClaimsConnectionString() {
  RequireInstallation();
  CTWSettFile settings;
  try {
    return settings.GetTWSetting(key::kConnectionString);
  } catch (const AutomationError& error) {
    if (error.number() != halcyra::platform::kSettingNotFound) throw;
    throw UserError("no claims database in " + Home() +
                    ": run `halcyralink create-database` first");
  }
}

bool PrepareHome() {
  std::error_code error;
  if (fs::is_directory(Home(), error)) return false;
  // It holds the claims and the reports: the owner's and the group's only.
  try {
    CreatePrivateFolders(Home());
  } catch (const AutomationError& failure) {
    throw UserError("cannot create the installation folder " + Home() + ": " +
                    failure.description());
  }
  std::cerr << "halcyralink: created the installation folder " << Home() << "\n";
  return true;
}

}  // namespace halcyralink
