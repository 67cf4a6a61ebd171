#include "setup/installer/DeliverableFiles.h"

#include <array>

namespace halcyra::setup::installer {
namespace {

using Unregister = DeliverableFile::Unregister;
using Copy = DeliverableFile::Copy;

constexpr std::array kFiles{
    // The claims application and its data file.
    DeliverableFile{"bin/halcyralink", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/Servers.qvl", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/libQVLFormX12Utils.so", Unregister::kYes, Copy::kStopOnError, true},
    // A window server that could not be stopped keeps its old program for now.
    DeliverableFile{"bin/TWMsgBox", Unregister::kNo, Copy::kErrorsIgnored, false},
    DeliverableFile{"lib/libTWSettFile.so", Unregister::kYes, Copy::kStopOnError, true},
    DeliverableFile{"lib/libQVClaimSyncProf.so", Unregister::kYes, Copy::kStopOnError, true},
    // Controls for the claims application's forms: nothing to create by identifier.
    DeliverableFile{"lib/libQVControls.so", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/libQvlClteEng.so", Unregister::kYes, Copy::kStopOnError, true},
    DeliverableFile{"lib/libQvlClteErrViewer.so", Unregister::kNo, Copy::kStopOnError, true},
    // What the components are built on; an older installation may lack some of them.
    DeliverableFile{"lib/libHalcyraPlatform.so", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/libHalcyraDatabase.so", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/libHalcyraBroker.so", Unregister::kIfPresent, Copy::kStopOnError, true},
    DeliverableFile{"lib/libQvlEnvelope.so", Unregister::kIfPresent, Copy::kStopOnError, true},
    DeliverableFile{"lib/libHalcyraFtp.so", Unregister::kIfPresent, Copy::kStopOnError, true},
    DeliverableFile{"lib/libHalcyraCatalog.so", Unregister::kIfPresent, Copy::kStopOnError, true},
    DeliverableFile{"lib/libTWMsgBoxClient.so", Unregister::kIfPresent, Copy::kStopOnError, true},
    DeliverableFile{"lib/libQvlClteErrViewerWindows.so", Unregister::kIfPresent, Copy::kStopOnError,
                    true},
    DeliverableFile{"lib/libHalcyraDemoData.so", Unregister::kNo, Copy::kStopOnError, false},
    // The installer itself, so the upgraded installation can serve as a service pack.
    DeliverableFile{"lib/libHalcyraDatabaseUpgrade.so", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/libHalcyraProcessControl.so", Unregister::kNo, Copy::kStopOnError, false},
    DeliverableFile{"lib/libHalcyraSetup.so", Unregister::kIfPresent, Copy::kStopOnError, true},
    DeliverableFile{"bin/setup", Unregister::kNo, Copy::kStopOnError, false},
};

}  // namespace

std::span<const DeliverableFile> DeliverableFiles() {
  return kFiles;
}

}  // namespace halcyra::setup::installer
