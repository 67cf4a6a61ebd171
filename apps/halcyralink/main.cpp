#include <stdlib.h>
#include <cstdio>

#include <iostream>

#include "Commands.h"
#include "ExitCodes.h"
#include "Failure.h"
#include "Installation.h"
#include "Output.h"
#include "RunLog.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"

namespace {

// The command that runs, for the failure line; the program's name without one.
std::string CommandName(const CLI::App& app) {
  const auto chosen = app.get_subcommands();
  return chosen.empty() ? std::string("halcyralink") : chosen.front()->get_name();
}

// Chooses the installation and starts the log and the report of the chosen command,
// once the words are read and before the command runs.
void BeginRun(const CLI::App& app, int argc, char** argv) {
  using namespace halcyralink;
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) return;
  try {
    SelectHome();
  } catch (const UserError& error) {
    throw CommandExit{kExitBadUsage, error.what()};
  }
  runlog::Begin(std::vector<std::string>(argv + 1, argv + argc));
  BeginOutput(chosen.front());
}

int Fail(int status, const std::string& line, const std::vector<std::string>& details = {}) {
  if (!line.empty()) halcyralink::ReportFailure(line, details);
  return status;
}

int Run(CLI::App& app, int argc, char** argv) {
  using namespace halcyralink;
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      std::cerr << app.help() << "halcyralink: name a command\n";
      return kExitBadUsage;
    }
  } catch (const CLI::ParseError& error) {
    // Help and --version end well; every other word the program cannot use is bad usage.
    const int status = app.exit(error);
    return status == 0 ? kExitDone : kExitBadUsage;
  } catch (const CommandExit& exit) {
    return Fail(exit.status, exit.message, exit.details);
  } catch (const UserError& error) {
    return Fail(kExitFailed, error.what());
  } catch (const halcyra::platform::AutomationError& error) {
    return Fail(
        kExitFailed,
        FailureLine(CommandName(app), Explain(error.number(), error.source(), error.description())),
        ErrorDetails(error.number(), error.source(), error.description()));
  } catch (const std::exception& error) {
    return Fail(kExitFailed, CommandName(app) + " failed: " + error.what());
  }
  return kExitDone;
}

int Main(int argc, char** argv) {
  using namespace halcyralink;
  // Commands read and pass on the clearinghouse password: no core file may hold it.
  halcyra::platform::ProtectProcessSecrets();
  CLI::App app{"HalcyraLink: the practice's link to its clearinghouse"};
  app.name("halcyralink");
  app.set_version_flag("--version", "halcyralink " HALCYRALINK_VERSION);
  // At most one command; an unknown word is reported as unexpected, not as missing.
  app.require_subcommand(0, 1);
  AddHomeOption(app);
  AddOutputOptions(app);
  AddConfigureCommand(app);
  AddConfigCommand(app);
  AddDatabaseCommands(app);
  AddGenerateCommand(app);
  AddShowBatchCommand(app);
  AddServersCommands(app);
  AddFoldersCommand(app);
  AddSampleDocumentCommand(app);
  AddReportCommands(app);
  AddSendFilesCommand(app);
  AddReceiveFilesCommand(app);
  AddSyncCommand(app);
  AddValidateCommand(app);
  AddSendReceiveCommands(app);
  AddStatusCommand(app);
  AddExchangeCommand(app);
  AddTransferCommands(app);
  // --home and the output options before or after the command name, and in every
  // command's --help.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    AddHomeOption(*command);
    AddOutputOptions(*command);
  }
  // Set after the commands are added, which would each inherit it.
  app.footer(
      "Run `halcyralink COMMAND --help` for a command's options.\n\n"
      "Exit status: 0 done; 1 failed (one line on standard error says what, why and what to "
      "do); 2 bad usage (an unknown command or option, a missing or invalid value); 3 "
      "cancelled (Ctrl+C, or the window's Cancel); 130 stopped by a second Ctrl+C.\n\n"
      "Files in the installation folder: Settings.tws (the account and preferences), "
      "Folders.qvl (the documents' folders), Servers.qvl (the server list), the claims "
      "database the settings name, and logs/halcyralink.log (every run's command, results "
      "and failures; rotated at 1 MiB, three older files kept).\n\n"
      "Environment: HALCYRA_HOME (the installation folder without --home); XDG_DATA_HOME "
      "and HOME (the default folder); HALCYRA_BROKER_CAFILE (a further CA certificate for "
      "the clearinghouse); HALCYRA_LOG_MAX_BYTES (the log's size before it is rotated).");
  app.parse_complete_callback([&app, argc, argv] { BeginRun(app, argc, argv); });
  const int status = Run(app, argc, argv);
  EndOutput();
  runlog::End(status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Each result line leaves as soon as it is written, also into a pipe: a run that is
  // killed still shows every result it reached (a file sent, a batch queued).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Setting up the commands may fail too; that is reported, not an abort.
  try {
    return Main(argc, argv);
  } catch (const std::exception& error) {
    return Fail(halcyralink::kExitFailed, std::string("halcyralink failed: ") + error.what());
  }
}
