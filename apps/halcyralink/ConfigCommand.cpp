// Opens the configuration dialog of an installation.
#include <iostream>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "configtool/CConfig.h"
#include "platform/ComponentRegistry.h"
#include "platform/Display.h"

namespace halcyralink {

using namespace halcyra::platform;

namespace {

struct ConfigOptions {
  bool first_time = false;
};

void OpenConfig(const ConfigOptions& options) {
  RequireInstallation();
  if (!HasDisplay())
    throw UserError("config opens a window and needs a display: DISPLAY is not set");
  // The dialog's library is loaded only now, through components.reg: the front end
  // itself never links the window toolkit.
  auto config = CreateObjectAs<halcyra::configtool::CConfig>(halcyra::configtool::CConfig::kProgId);
  config->SetAppTitle("HalcyraLink");
  config->SetAppVersion(kProgramVersion);
  config->OpenConfigDialog(options.first_time);
  using Outcome = halcyra::configtool::CConfig::Outcome;
  switch (config->LastOutcome()) {
    case Outcome::kApplied:
      std::cout << "changes applied\n";
      return;
    case Outcome::kNotApplied:
      std::cout << "no changes applied\n";
      throw CommandExit{kExitCancelled, ""};
    case Outcome::kFailed:
      throw CommandExit{kExitFailed,
                        "the configuration dialog could not load the settings (its message box "
                        "said why); no changes applied"};
  }
}

}  // namespace

void AddConfigCommand(CLI::App& app) {
  auto options = std::make_shared<ConfigOptions>();
  auto* command = app.add_subcommand(
      "config",
      "Open the configuration dialog: account, preferences and the folders of each document");
  command->add_flag("--first-time", options->first_time,
                    "Open at the \"Integration Settings\" page, to set the document folders");
  command->footer(
      "Exit status: 0 changes applied, 1 the settings could not be loaded (the dialog said "
      "why), 2 bad usage, 3 closed without applying.");
  command->callback([options] { OpenConfig(*options); });
}

}  // namespace halcyralink
