#pragma once

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <functional>
#include <string>

#include "setup/installer/InstallationSequence.h"
#include "setup/installer/InstallationView.h"

namespace setup {

// The installer's window: its title, a progress bar with the same progress as text,
// and the current step. Its timer starts the installation once, two seconds after
// the window is shown; the program ends after the final message unless a step up
// to the registration failed, when the window stays open until it is closed.
//
// Owns its controls. Lives on the GUI thread; the installation runs on it too, the
// view's Repaint letting the window draw between steps.
class FrmPatch : public QDialog, public halcyra::setup::installer::InstallationView {
  Q_OBJECT

 public:
  // How a message box is shown; tests record them instead.
  using MessagePresenter =
      std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
  // The installation run; returns how it ended.
  using Installation =
      std::function<halcyra::setup::installer::InstallationOutcome(FrmPatch& view)>;

  explicit FrmPatch(Installation installation, QWidget* parent = nullptr);

  void SetMessagePresenter(MessagePresenter presenter) { presenter_ = std::move(presenter); }

  void ShowStatus(const std::string& text) override;
  void ShowProgress(int percent) override;
  void Repaint() override;
  void ShowError(const std::string& message) override;
  void ShowSuccess(const std::string& message) override;
  long OwnerWindow() override;

  QTimer* tmrPatch() const { return tmrPatch_; }
  QProgressBar* pbPatch() const { return pbPatch_; }
  QLabel* lblPercent() const { return lblPercent_; }
  QLabel* lblStatus() const { return lblStatus_; }

  // The timer's event: runs the installation once.
  void TmrPatchTimer();

 signals:
  // The installation is over and the program is to end.
  void Finished();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Installation installation_;
  MessagePresenter presenter_;
  QTimer* tmrPatch_;
  QProgressBar* pbPatch_;
  QLabel* lblPercent_;
  QLabel* lblStatus_;
};

// The window's outer size and the controls' places, in twips.
inline constexpr int kFormWidthTwips = 5010;
inline constexpr int kFormHeightTwips = 1815;

}  // namespace setup
