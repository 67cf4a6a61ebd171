#pragma once

#include <string>

#include <CLI/CLI.hpp>

// The installation folder that every command works on, and what a command may
// expect of it.
namespace halcyralink {

// The user's own data folder for HalcyraLink: $XDG_DATA_HOME/halcyralink, else
// ~/.local/share/halcyralink.
std::string DefaultHome();

// Adds --home to a command; the last one given wins. Without --home, HALCYRA_HOME,
// else DefaultHome(). Call SelectHome() before any command runs.
void AddHomeOption(CLI::App& command);
void SelectHome();

// The folder in use.
std::string Home();

// For commands that only read: the folder and its settings must be there; nothing
// is created. Raises UserError saying what to run.
void RequireInstallation();

// The claims database's connection string; UserError when the installation has none.
std::string ClaimsConnectionString();

// For commands that write: creates the folder (and its parents) when missing; true
// when it did.
bool PrepareHome();

}  // namespace halcyralink
