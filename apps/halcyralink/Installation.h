#pragma once

#include <string>

#include <CLI/CLI.hpp>

// The installation folder that every command works on, and what a command may
// expect of it.
namespace halcyralink {

// The user's own data folder for HalcyraLink: $XDG_DATA_HOME/halcyralink, else
// $HOME/.local/share/halcyralink; empty when neither names an absolute folder (a
// service without a home), so nothing is ever put at the file system's root.
std::string DefaultHome();

// Adds --home to a command; the last one given wins. Without --home, HALCYRA_HOME,
// else DefaultHome(). Call SelectHome() before any command runs; it raises UserError
// when there is no folder to choose.
void AddHomeOption(CLI::App& command);
void SelectHome();

// The folder in use.
std::string Home();

// True when the folder holds an installation (its settings file is there).
bool HasInstallation();

// The folder must be there; raises UserError saying what to run.
void RequireHomeFolder();

// For commands that only read: the folder and its settings must be there; nothing
// is created. Raises UserError saying what to run.
void RequireInstallation();

// A value of the installation's settings file, read without writing the file (as the
// connector's settings object would); empty when the key is missing. Call only once
// RequireInstallation() holds: a missing file would be created.
std::string ReadSetting(const std::string& key);

// For the commands that exchange files by folder: the installation and its folder
// list (Folders.qvl) must be there. Raises UserError saying what to run.
void RequireFolderList();

// The claims database's connection string; UserError when the installation has none.
std::string ClaimsConnectionString();

// The same for commands that only read: when the database or its folder cannot be
// written (a read-only mount, files of another user), the database is opened for
// reading only, and a note says so once.
std::string ReadingConnectionString();

// For commands that write: creates the folder (and its parents) when missing; true
// when it did.
bool PrepareHome();

}  // namespace halcyralink
