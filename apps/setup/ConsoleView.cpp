#include "ConsoleView.h"

#include <string>

#include "setup/installer/FirstSynchronization.h"

namespace setup {
namespace {

// The message boxes' line breaks are CR LF; a terminal wants LF.
std::string TerminalLines(std::string text) {
  std::string::size_type at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
  return text;
}

}  // namespace

void ConsoleView::ShowStatus(const std::string& text) {
  out_ << "[" << percent_ << "%] " << text << std::endl;
}

void ConsoleView::ShowProgress(int percent) {
  if (percent == percent_) return;
  percent_ = percent;
  out_ << "[" << percent_ << "%]" << std::endl;
}

void ConsoleView::Repaint() {
  out_.flush();
}

void ConsoleView::ShowError(const std::string& message) {
  err_ << halcyra::setup::installer::kInstallerMessageTitle << ": " << TerminalLines(message)
       << std::endl;
}

void ConsoleView::ShowSuccess(const std::string& message) {
  out_ << halcyra::setup::installer::kInstallerMessageTitle << ": " << TerminalLines(message)
       << std::endl;
}

}  // namespace setup
