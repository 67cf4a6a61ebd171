// setup: the service pack installer. Replaces the components of an installation by
// the ones of the service pack it is shipped in, then upgrades the installation's
// settings and claims database. With --unattended it shows its progress on the
// terminal instead of in its window.

#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QStyleFactory>
#include <filesystem>
#include <iostream>

#include "ConsoleView.h"
#include "FrmPatch.h"
#include "msgbox/client/ConsoleMsgBox.h"
#include "platform/Display.h"
#include "setup/installer/InstallationSequence.h"
#include "setup/installer/SetupFolders.h"

namespace {

using halcyra::setup::installer::InstallationOutcome;
using halcyra::setup::installer::InstallationSequence;

constexpr int kExitInstalled = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadUsage = 2;

int ExitStatus(InstallationOutcome outcome) {
  return outcome == InstallationOutcome::kInstalled ? kExitInstalled : kExitFailed;
}

int RunUnattended(const std::string& source) {
  halcyra::msgbox::client::ConsoleMsgBox::Options options;
  options.out = &std::cout;
  options.ansi = isatty(STDOUT_FILENO) != 0;
  options.terminal_fd = options.ansi ? STDOUT_FILENO : -1;
  halcyra::msgbox::client::RegisterConsoleMsgBox(options);
  setup::ConsoleView view(std::cout, std::cerr);
  return ExitStatus(InstallationSequence(source, view).Run());
}

int RunWindow(int argc, char** argv, const std::string& source) {
  QApplication application(argc, argv);
  if (QStyle* style = QStyleFactory::create("Fusion")) QApplication::setStyle(style);
  InstallationOutcome outcome = InstallationOutcome::kStoppedEarly;
  setup::FrmPatch window([&](setup::FrmPatch& view) {
    outcome = InstallationSequence(source, view).Run();
    return outcome;
  });
  QObject::connect(&window, &setup::FrmPatch::Finished, &application, &QApplication::quit);
  window.show();
  QApplication::exec();
  return ExitStatus(outcome);
}

int Run(int argc, char** argv) {
  CLI::App app{"Installs the HalcyraLink service pack over an installation"};
  app.name("setup");
  bool unattended = false;
  std::string root;
  app.add_flag("--unattended", unattended,
               "No window: progress and the final message on the terminal");
  app.add_option("--root", root,
                 "The installation to upgrade (a folder with bin/ and lib/, or one holding "
                 "halcyralink/); default: HALCYRA_INSTALL_ROOT, else the install prefix");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kExitInstalled : kExitBadUsage;
  }
  if (!root.empty())
    setenv("HALCYRA_INSTALL_ROOT", std::filesystem::absolute(root).string().c_str(), 1);
  const std::string source = halcyra::setup::installer::RunningServicePack();
  if (unattended) return RunUnattended(source);
  if (!halcyra::platform::HasDisplay()) {
    std::cerr << "setup: no display to show the installer on; use --unattended\n";
    return kExitBadUsage;
  }
  return RunWindow(argc, argv, source);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "setup: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "setup: unexpected failure\n";
  }
  return kExitFailed;
}
