#pragma once

#include <ostream>

#include "setup/installer/InstallationView.h"

namespace setup {

// The installation's progress as lines on a terminal, for unattended runs: each
// status and each new percentage on its own line, the final message after the title.
class ConsoleView : public halcyra::setup::installer::InstallationView {
 public:
  ConsoleView(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void ShowStatus(const std::string& text) override;
  void ShowProgress(int percent) override;
  void Repaint() override;
  void ShowError(const std::string& message) override;
  void ShowSuccess(const std::string& message) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
  int percent_ = 0;
};

}  // namespace setup
