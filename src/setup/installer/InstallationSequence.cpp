/*
 * Drives a whole upgrade of an installation. ComponentReplacement swaps the delivered files under
 * a folder lock and a journal, and undoes everything on its first error. Run then migrates
 * settings, upgrades the database, installs printing components, imports forms and runs the first
 * synchronization, reporting progress and the outcome through the view. After the files step,
 * failures are collected as the upgrade's pending error instead of ending the run at once.
 */
#include "setup/installer/InstallationSequence.h"

#include <stdlib.h>

#include <exception>
#include <optional>

#include "platform/AutomationError.h"
#include "platform/ComponentRegistry.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "platform/Wait.h"
#include "setup/installer/DeliverableFiles.h"
#include "setup/installer/FirstSynchronization.h"
#include "setup/installer/FolderLock.h"
#include "setup/installer/InstallUtility.h"
#include "setup/installer/InstallationChanges.h"
#include "setup/installer/PrintingComponents.h"
#include "setup/installer/SettingsMigration.h"
#include "setup/installer/SetupFolders.h"
#include "setup/process/ProcessControl.h"
#include "setup/upgrade/DatabaseUpgrade.h"

namespace halcyra::setup::installer {
namespace {

constexpr long kStepPauseMs = 500;

// Steps 1 to 7: the components replaced and registered again, or, on the first
// failure, everything put back and the error raised.
class ComponentReplacement {
 public:
  ComponentReplacement(InstallationView& view, std::string source)
      : view_(view), source_(std::move(source)) {}

  // Holds `lock` on the installation from the moment it is found.
  SetupFolders Run(std::optional<FolderLock>& lock) {
    auto utility = platform::CreateObjectAs<InstallUtility>(InstallUtility::kProgId);
    const SetupFolders folders = ResolveFolders(source_, utility->InstallRoot());
    if (!platform::FolderExists(folders.LibraryFolder()))
      platform::RaisePlatformError(platform::kPathNotFound, "Install",
                                   "no installation in " + folders.product);
    // The lock is taken before any process is stopped or any file is touched, and it lives in the
    // caller's optional so that it outlasts this object.
    lock.emplace(folders.product);
    // The components of this process now serve the installation being upgraded.
    if (platform::GetEnvironment("HALCYRA_HOME").empty())
      setenv("HALCYRA_HOME", folders.LibraryFolder().c_str(), 1);

    process::StopProcesses(folders.product);

    // A run that was killed before it finished is undone first.
    const std::string journal = folders.product + kJournalFile;
    // A leftover journal is replayed before a new one is started under the same name, so this run
    // begins from the files as they were before the interrupted one.
    InstallationChanges::RecoverInterrupted(journal);
    // If anything below raises before Commit, this object's destructor puts every kept file back
    // as the exception leaves Run.
    InstallationChanges changes(journal);
    view_.ShowStatus("Unregistering Installed Modules...");
    // Keeping the registry file means a rollback restores it along with the libraries.
    changes.Keep(folders.product + kRegistryFile);
    for (const DeliverableFile& file : DeliverableFiles()) {
      const std::string target = folders.product + file.path;
      if (file.unregister == DeliverableFile::Unregister::kNo) continue;
      if (file.unregister == DeliverableFile::Unregister::kIfPresent &&
          !platform::FileExists(target))
        continue;
      // kYes entries are unregistered even when the file is missing; UnregisterFile then raises
      // kFileNotFound and the whole replacement is undone.
      utility->UnregisterFile(target);
    }
    Progress(20);

    view_.ShowStatus("Copying New Files...");
    for (const DeliverableFile& file : DeliverableFiles()) {
      try {
        changes.Replace(folders.SourceFile(file.path), folders.product + file.path);
      } catch (const platform::AutomationError&) {
        // Only AutomationError is caught here; for a kErrorsIgnored entry such as bin/TWMsgBox the
        // failure is skipped and the loop goes on, while any other exception still propagates.
        if (file.copy == DeliverableFile::Copy::kStopOnError) throw;
      }
    }
    Progress(40);

    view_.ShowStatus("Registering New Installed Modules...");
    for (const DeliverableFile& file : DeliverableFiles())
      if (file.register_again) utility->RegisterFile(folders.product + file.path);
    Progress(50);

    changes.Commit();
    return folders;
  }

 private:
  void Progress(int percent) {
    view_.ShowProgress(percent);
    view_.Repaint();
    platform::Wait(kStepPauseMs);
  }

  InstallationView& view_;
  std::string source_;
};

}  // namespace

std::string InstallerTitle() {
  return std::string(kInstallerTitleText) + " " + kServicePackVersion;
}

std::string InstallationErrorMessage(const std::string& description) {
  return "Error Installing Upgrade. Please contact \r\n"
         "Halcyra Support Service with the following information:\r\n" +
         description;
}

InstallationSequence::InstallationSequence(std::string source, InstallationView& view)
    : source_(std::move(source)), view_(view) {}

InstallationOutcome InstallationSequence::Run() {
  SetupFolders folders;
  // One installer at a time on an installation, to the end of the run.
  std::optional<FolderLock> lock;
  try {
    folders = ComponentReplacement(view_, source_).Run(lock);
  } catch (const std::exception& error) {
    view_.ShowError(
        InstallationErrorMessage(platform::AsAutomationError(error, "Install").description()));
    return InstallationOutcome::kStoppedEarly;
  }

  const MigratedSettings settings = MigrateSettings();

  upgrade::DatabaseUpgrade upgrade;
  upgrade.OpenDatabase(settings.connection_string, settings.settings_path);
  view_.ShowStatus("Updating Database...");
  view_.ShowProgress(60);
  view_.Repaint();
  platform::Wait(kStepPauseMs);
  upgrade.UpgradeSchema();

  if (!upgrade.ErrorPending()) {
    upgrade.CreateStoredQuery();
    // A printing failure is stored as the pending error, but the forms import below still runs;
    // the synchronization after it is then skipped.
    try {
      InstallPrintingComponents(folders.source);
    } catch (const platform::AutomationError& error) {
      upgrade.SetPendingError(error);
    }
    upgrade.ImportDMERCForms(folders.SourceFile(kFormsFile));
  }
  if (!upgrade.ErrorPending()) {
    try {
      RunFirstSynchronization(view_.OwnerWindow());
    } catch (const platform::AutomationError& error) {
      upgrade.SetPendingError(error);
    }
  }
  // Close runs whether or not an error is pending.
  upgrade.Close();

  if (upgrade.ErrorPending()) {
    view_.ShowError(InstallationErrorMessage(upgrade.PendingError()->description()));
    return InstallationOutcome::kFinishedWithError;
  }
  view_.ShowProgress(100);
  view_.Repaint();
  platform::Wait(kStepPauseMs);
  view_.ShowStatus("Done!");
  view_.ShowSuccess(InstallerTitle() + " Installed Successfully!");
  return InstallationOutcome::kInstalled;
}

}  // namespace halcyra::setup::installer
