#include <stdlib.h>

#include <iostream>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"

namespace {

int Fail(int status, const std::string& message) {
  std::cout.flush();
  if (!message.empty()) std::cerr << "halcyralink: " << halcyralink::OneLine(message) << "\n";
  return status;
}

int Run(int argc, char** argv) {
  using namespace halcyralink;
  // Commands read and pass on the clearinghouse password: no core file may hold it.
  halcyra::platform::ProtectProcessSecrets();
  CLI::App app{"HalcyraLink: the practice's link to its clearinghouse"};
  app.name("halcyralink");
  app.set_version_flag("--version", "halcyralink " HALCYRALINK_VERSION);
  // At most one command; an unknown word is reported as unexpected, not as missing.
  app.require_subcommand(0, 1);
  AddHomeOption(app);
  AddConfigureCommand(app);
  AddConfigCommand(app);
  AddDatabaseCommands(app);
  AddGenerateCommand(app);
  AddShowBatchCommand(app);
  AddServersCommands(app);
  AddSampleDocumentCommand(app);
  AddReportCommands(app);
  AddSendFilesCommand(app);
  AddReceiveFilesCommand(app);
  AddSyncCommand(app);
  AddValidateCommand(app);
  AddSendReceiveCommands(app);
  AddTransferCommands(app);
  // --home before or after the command name, and in every command's --help.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
    AddHomeOption(*command);
  // The installation is chosen once the words are read, before any command runs.
  app.parse_complete_callback(SelectHome);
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
    return Fail(exit.status, exit.message);
  } catch (const halcyra::platform::AutomationError& error) {
    return Fail(kExitFailed, error.what());
  } catch (const std::exception& error) {
    return Fail(kExitFailed, error.what());
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  // Setting up the commands may fail too; that is reported, not an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    return Fail(halcyralink::kExitFailed, error.what());
  }
}
