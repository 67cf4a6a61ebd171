#include "FrmPatch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "gui/Twips.h"
#include "setup/installer/FirstSynchronization.h"

namespace setup {
namespace {

using halcyra::gui::Px;
using halcyra::gui::TwipsRect;
using halcyra::setup::installer::InstallationOutcome;

// A fixed dialog's frame takes this much of its outer width. The height keeps the
// caption: the status label reaches down to 1695 twips of the client area.
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 120;
constexpr int kTimerIntervalMs = 2000;

}  // namespace

FrmPatch::FrmPatch(Installation installation, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      installation_(std::move(installation)),
      // Message boxes belong to the window, over it.
      presenter_([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, this);
        box.exec();
      }),
      tmrPatch_(new QTimer(this)),
      pbPatch_(new QProgressBar(this)),
      lblPercent_(new QLabel("0%", this)),
      lblStatus_(new QLabel(this)) {
  setObjectName("frmPatch");
  setWindowTitle(QString::fromStdString(halcyra::setup::installer::InstallerTitle()));
  setFixedSize(Px(kFormWidthTwips - kFrameWidthTwips), Px(kFormHeightTwips - kFrameHeightTwips));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(236, 236, 236));
  setPalette(palette);
  setAutoFillBackground(true);

  tmrPatch_->setObjectName("tmrPatch");
  tmrPatch_->setInterval(kTimerIntervalMs);
  connect(tmrPatch_, &QTimer::timeout, this, &FrmPatch::TmrPatchTimer);

  pbPatch_->setObjectName("pbPatch");
  pbPatch_->setGeometry(TwipsRect(645, 480, 3735, 375));
  pbPatch_->setRange(0, 100);
  pbPatch_->setValue(0);
  pbPatch_->setTextVisible(false);

  lblPercent_->setObjectName("lblPercent");
  lblPercent_->setGeometry(TwipsRect(1845, 960, 1095, 255));
  lblPercent_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  lblStatus_->setObjectName("lblStatus");
  lblStatus_->setGeometry(TwipsRect(120, 1320, 4815, 375));
  lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void FrmPatch::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  if (!event->spontaneous()) tmrPatch_->start();
}

void FrmPatch::TmrPatchTimer() {
  // Once: the timer goes first, so a message box's event loop cannot fire it again.
  tmrPatch_->stop();
  Installation installation = std::move(installation_);
  installation_ = nullptr;
  if (!installation) return;
  if (installation(*this) != InstallationOutcome::kStoppedEarly) emit Finished();
}

void FrmPatch::ShowStatus(const std::string& text) {
  lblStatus_->setText(QString::fromStdString(text));
}

void FrmPatch::ShowProgress(int percent) {
  pbPatch_->setValue(percent);
  lblPercent_->setText(QString::number(percent) + "%");
}

void FrmPatch::Repaint() {
  repaint();
  QApplication::processEvents();
}

void FrmPatch::ShowError(const std::string& message) {
  presenter_(QMessageBox::Critical, halcyra::setup::installer::kInstallerMessageTitle,
             QString::fromStdString(message));
}

void FrmPatch::ShowSuccess(const std::string& message) {
  presenter_(QMessageBox::Information, halcyra::setup::installer::kInstallerMessageTitle,
             QString::fromStdString(message));
}

long FrmPatch::OwnerWindow() {
  return static_cast<long>(winId());
}

}  // namespace setup
