/*
 * Runs the installation's first data synchronization behind a message window: it creates the
 * synchronization and window components, makes sure of an internet connection, syncs all data,
 * then shows a completion message for two seconds.
 */
#include "setup/installer/FirstSynchronization.h"

#include <memory>
#include <string>

#include "msgbox/MsgBoxInterface.h"
#include "platform/AutomationError.h"
#include "platform/ComponentRegistry.h"
#include "platform/Wait.h"
#include "sync/CSyncDataInt.h"
#include "x12utils/EnsureInternetConnection.h"

namespace halcyra::setup::installer {

void RunFirstSynchronization(long owner) {
  // The statement under way, for the error's description.
  int line = 0;
  try {
    line = 1;
    auto synchronization =
        platform::CreateObjectAs<sync::CSyncDataInt>(sync::CSyncDataInt::kProgId);
    line = 2;
    auto window = platform::CreateObjectAs<msgbox::_CMsgBox>(msgbox::_CMsgBox::kProgId);
    line = 3;
    x12utils::EnsureInternetConnection(owner);
    line = 4;
    window->SetDetailsAsMsgBox(true);
    window->SetManualProgressBar(true);
    window->SetFormTitle(kInstallerMessageTitle);
    window->Clear();
    window->EnableClose();
    line = 5;
    synchronization->SetLanguage(sync::LNG_ENGLISH);
    synchronization->SyncAllData();
    line = 6;
    window->AddMsg("Synchronization completed.", msgbox::icqNone, 0);
    platform::Wait(2000);
    window->CloseWindow();
    synchronization.reset();
  } catch (const platform::AutomationError& error) {
    // Any error numbered kCannotCreateObject ends the run quietly; every other error is raised
    // again under the source "Sync" with the step counter appended, for example ", Line: 5" when
    // SyncAllData failed.
    if (error.number() == platform::kCannotCreateObject) return;
    throw platform::AutomationError(error.number(), "Sync",
                                    error.description() + ", Line: " + std::to_string(line));
  }
}

}  // namespace halcyra::setup::installer
