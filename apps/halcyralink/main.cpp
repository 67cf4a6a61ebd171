#include <stdlib.h>

#include <iostream>

#include "Commands.h"
#include "platform/AutomationError.h"
#include "platform/OsServices.h"

namespace {

int Run(int argc, char** argv) {
  // Commands read and pass on the clearinghouse password: no core file may hold it.
  halcyra::platform::ProtectProcessSecrets();
  CLI::App app{"HalcyraLink: the practice's link to its clearinghouse"};
  // At most one command; an unknown word is reported as unexpected, not as missing.
  app.require_subcommand(0, 1);
  // Selects the installation folder for every command.
  std::string home;
  app.add_option("--home", home,
                 "Installation folder (default: HALCYRA_HOME or the libraries' folder)");
  app.parse_complete_callback([&home] {
    if (!home.empty()) setenv("HALCYRA_HOME", home.c_str(), 1);
  });
  halcyralink::AddConfigureCommand(app);
  halcyralink::AddDatabaseCommands(app);
  halcyralink::AddGenerateCommand(app);
  halcyralink::AddShowBatchCommand(app);
  halcyralink::AddServersCommands(app);
  halcyralink::AddSampleDocumentCommand(app);
  halcyralink::AddReportCommands(app);
  halcyralink::AddSendFilesCommand(app);
  halcyralink::AddSyncCommand(app);
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      std::cerr << app.help() << "halcyralink: name a command\n";
      return 1;
    }
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  } catch (const halcyra::platform::AutomationError& error) {
    std::cerr << "halcyralink: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "halcyralink: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Setting up the commands may fail too; that is reported, not an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "halcyralink: " << error.what() << "\n";
    return 1;
  }
}
