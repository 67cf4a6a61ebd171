/*
 * Chooses the installation folder and checks what each kind of command needs of it. SelectHome
 * takes --home, else HALCYRA_HOME, else DefaultHome(), makes it absolute and writes it back into
 * HALCYRA_HOME. Home() asks ComponentFolder() for the folder rather than reading that choice, so
 * SelectHome must run before anything calls Home(). The Require functions build on each other: the
 * folder, then a non-empty Settings.tws, then Folders.qvl. ClaimsConnectionString and
 * ReadingConnectionString read the connection string through CTWSettFile, and the second adds
 * ";Mode=Read" when the database cannot be written.
 */
#include "Installation.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "ExitCodes.h"
#include "Output.h"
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

// A function-local static, so the reference that AddHomeOption hands to the parser stays valid for
// the whole run.
std::string& ChosenHome() {
  static std::string home;
  return home;
}

std::string SettingsFilePath() {
  return Home() + "/Settings.tws";
}

}  // namespace

std::string DefaultHome() {
  // Both must be absolute paths to count (a relative one is ignored, as the XDG
  // base directory rules say).
  const std::string data = GetEnvironment("XDG_DATA_HOME");
  if (data.starts_with('/')) return data + "/halcyralink";
  const std::string home = GetEnvironment("HOME");
  // A HOME of "/" alone has no character other than '/', so it gives an empty result rather than
  // "/.local/share/halcyralink".
  if (home.starts_with('/') && home.find_first_not_of('/') != std::string::npos)
    return home + "/.local/share/halcyralink";
  return {};
}

void AddHomeOption(CLI::App& command) {
  command.add_option("--home", ChosenHome(),
                     "Installation folder (default: HALCYRA_HOME, else "
                     "$XDG_DATA_HOME/halcyralink, else ~/.local/share/halcyralink)");
}

void SelectHome() {
  std::string home = ChosenHome();
  if (home.empty()) home = GetEnvironment("HALCYRA_HOME");
  if (home.empty()) home = DefaultHome();
  if (home.empty())
    throw UserError(
        "no installation folder: HOME and XDG_DATA_HOME are not set; give --home DIR or set "
        "HALCYRA_HOME");
  // Every library finds the installation through HALCYRA_HOME; an absolute path keeps
  // it the same folder whatever the working folder.
  home = fs::absolute(home).lexically_normal().string();
  setenv("HALCYRA_HOME", home.c_str(), 1);
}

std::string Home() {
  return ComponentFolder();
}

bool HasInstallation() {
  std::error_code error;
  // With an error_code, file_size of a missing file sets the error and returns a huge value, so ">
  // 0" alone would pass; the "!error" test rejects it.
  return fs::is_directory(Home(), error) && fs::file_size(SettingsFilePath(), error) > 0 && !error;
}

void RequireHomeFolder() {
  std::error_code error;
  if (!fs::is_directory(Home(), error))
    throw UserError("no installation in " + Home() +
                    ": the folder does not exist (`halcyralink configure` or `create-database` "
                    "makes one; --home names another)");
}

void RequireInstallation() {
  RequireHomeFolder();
  std::error_code error;
  // A missing or empty settings file would be created by the first read.
  if (fs::file_size(SettingsFilePath(), error) == 0 || error)
    throw UserError("no installation in " + Home() +
                    ": run `halcyralink create-database` or `configure` first");
}

void RequireFolderList() {
  RequireInstallation();
  std::error_code error;
  if (!fs::exists(Home() + "/Folders.qvl", error))
    throw UserError("no folder list in " + Home() +
                    ": run `halcyralink folders --refresh`, then `halcyralink folders --document "
                    "CODE --inbound DIR --outbound DIR`");
}

std::string ReadSetting(const std::string& key) {
  CTWSettFile settings;
  try {
    return settings.GetTWSetting(key);
  } catch (const AutomationError& error) {
    // Only a missing key becomes an empty value; any other settings error reaches the caller.
    if (error.number() != halcyra::platform::kSettingNotFound) throw;
    return {};
  }
}

std::string ClaimsConnectionString() {
  RequireInstallation();
  CTWSettFile settings;
  try {
    return settings.GetTWSetting(key::kConnectionString);
  } catch (const AutomationError& error) {
    if (error.number() != halcyra::platform::kSettingNotFound) throw;
    // A missing key here means no database was ever created, so the message names the command that
    // makes one.
    throw UserError("no claims database in " + Home() +
                    ": run `halcyralink create-database` first");
  }
}

std::string ReadingConnectionString() {
  const std::string connection = ClaimsConnectionString();
  // Case-insensitive; for "Provider=P;Data Source=/srv/claims.db;" it captures "/srv/claims.db". A
  // string without a data source is returned unchanged.
  static const std::regex kDataSource("Data Source\\s*=\\s*([^;]+)", std::regex::icase);
  std::smatch found;
  if (!std::regex_search(connection, found, kDataSource)) return connection;
  const fs::path database = found[1].str();
  std::error_code error;
  // Writable only when both the file and its folder pass access(W_OK).
  const bool writable =
      access(database.c_str(), W_OK) == 0 && access(database.parent_path().c_str(), W_OK) == 0;
  // A database file that does not exist yet is not read-only, so the string is returned unchanged.
  if (writable || !fs::exists(database, error)) return connection;
  // Keeps the note to one per process, however many times this is called.
  static bool noted = false;
  if (!noted) Note("the installation in " + Home() + " is read-only: reading it without changes");
  noted = true;
  return connection + ";Mode=Read";
}

bool PrepareHome() {
  std::error_code error;
  // An existing folder is left as it is, and false tells the caller nothing was created.
  if (fs::is_directory(Home(), error)) return false;
  // It holds the claims and the reports: the owner's and the group's only.
  try {
    CreatePrivateFolders(Home());
  } catch (const AutomationError& failure) {
    // The platform's description of the failure is kept in the message the person reads.
    throw UserError("cannot create the installation folder " + Home() + ": " +
                    failure.description());
  }
  Note("created the installation folder " + Home());
  return true;
}

}  // namespace halcyralink
