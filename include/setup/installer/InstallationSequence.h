#pragma once

#include <string>

#include "setup/installer/InstallationView.h"

namespace halcyra::setup::installer {

// The installer's title: the stored text, a space and the version.
inline constexpr const char* kInstallerTitleText = "Medora Prof. v1.0 Service Pack to ";
inline constexpr const char* kServicePackVersion = "v1.0.70";
std::string InstallerTitle();

// The text of the error message box for an error's description.
std::string InstallationErrorMessage(const std::string& description);

// The forms file the service pack ships at its top.
inline constexpr const char* kFormsFile = "MedoraDMERCForms.xml";

// How an installation run ended.
enum class InstallationOutcome {
  kInstalled,
  // A step up to the registration failed: the message is shown, every file and the
  // registration are as they were before the run, and the window stays open.
  kStoppedEarly,
  // A later step failed: the components are the new ones; the message is shown.
  kFinishedWithError,
};

// One run of the service pack installation from the service pack folder `source`:
// stop the installation's programs, unregister, replace and register the
// components, adjust the settings, upgrade the claims database, make sure of the
// printing components, import the forms and synchronize, showing progress and the
// final message in the view. The components of the process then work on the
// upgraded installation: HALCYRA_HOME is set to its library folder unless it was set.
//
// Owns nothing beyond the run; the view must outlive it. Not thread-safe.
class InstallationSequence {
 public:
  InstallationSequence(std::string source, InstallationView& view);

  InstallationOutcome Run();

 private:
  std::string source_;
  InstallationView& view_;
};

}  // namespace halcyra::setup::installer
