#pragma once

#include <string>

namespace halcyra::setup::installer {

// Where an installation run shows its progress: the installer's window, or the
// terminal when it runs unattended. Called on the run's thread only.
class InstallationView {
 public:
  virtual ~InstallationView() = default;
  virtual void ShowStatus(const std::string& text) = 0;
  // The bar and the percent text, 0 to 100.
  virtual void ShowProgress(int percent) = 0;
  // Lets the view draw what it was given before a wait.
  virtual void Repaint() = 0;
  // A message box with the error icon, titled kInstallerMessageTitle.
  virtual void ShowError(const std::string& message) = 0;
  // An information message box, titled kInstallerMessageTitle.
  virtual void ShowSuccess(const std::string& message) = 0;
  // The window that owns the dialogs of later steps; 0 without one.
  virtual long OwnerWindow() { return 0; }
};

}  // namespace halcyra::setup::installer
