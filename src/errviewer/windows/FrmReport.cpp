/*
 * Shows one report page in a ReportBrowser placed below a strip of two picture buttons, with
 * measures in twips. ViewReport forces a reload of the page file. Print opens Qt's print dialog,
 * then prints a clone of the browser's document through PrintFitted. resizeEvent is the only place
 * the browser gets its geometry, so it always fills the window below the strip.
 */
#include "errviewer/windows/FrmReport.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <memory>

#include "errviewer/windows/ButtonPictures.h"
#include "errviewer/windows/FittedPrint.h"
#include "gui/Twips.h"

namespace halcyra::errviewer::windows {
namespace {

using gui::Px;

// The button is at least 1215×540 twips, and larger when its caption and 24-pixel picture need
// more.
QPushButton* PictureButton(const QString& caption, const QIcon& picture, QWidget* parent) {
  auto* button = new QPushButton(picture, caption, parent);
  button->setIconSize(QSize(24, 24));
  // Neither button takes Enter, so a key press in the browser cannot print or exit.
  button->setAutoDefault(false);
  button->resize(button->sizeHint().expandedTo(QSize(Px(1215), Px(540))));
  return button;
}

}  // namespace

FrmReport::FrmReport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      browser_(new ReportBrowser(this)),
      btnPrint_(PictureButton("&Print", PrintPicture(), this)),
      btnExit_(PictureButton("&Exit", ExitPicture(), this)) {
  setWindowTitle(kTitle);
  setWindowIcon(ProductIcon());
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(236, 236, 236));
  setPalette(background);
  // The palette's Window colour is painted only when the widget fills its own background.
  setAutoFillBackground(true);

  // This centres the buttons vertically in the strip above the browser, half of the spare height
  // above each.
  const int button_top = (Px(kBrowserTopTwips) - btnPrint_->height()) / 2;
  btnPrint_->move(Px(kPrintLeftTwips), button_top);
  // geometry().right() is the last pixel the Print button covers, hence the +1 before the gap.
  btnExit_->move(btnPrint_->geometry().right() + 1 + Px(kButtonGapTwips), button_top);
  connect(btnPrint_, &QPushButton::clicked, this, &FrmReport::Print);
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::hide);
  // Ctrl+P prints, as it does in any browser.
  auto* print = new QShortcut(QKeySequence::Print, this);
  connect(print, &QShortcut::activated, this, &FrmReport::Print);

  // The browser is placed only in resizeEvent, so its first geometry follows from this size.
  resize(Px(kWidthTwips), Px(kHeightTwips));
}

void FrmReport::ViewReport(const QString& FileName) {
  // A fresh load even when the same page (rewritten since) is shown again.
  browser_->setSource(QUrl());
  browser_->setSource(QUrl::fromLocalFile(FileName), QTextDocument::HtmlResource);
}

void FrmReport::PrintPage(QPrinter& printer) {
  // A copy, laid out for the paper: the window keeps its own layout. Its images come
  // through the browser.
  const std::unique_ptr<QTextDocument> page(browser_->document()->clone(browser_));
  PrintFitted(*page, printer);
}

void FrmReport::Print() {
  browser_->setFocus();
  // HighResolution lays out at the printer's own resolution rather than the screen's; PrintFitted
  // scales between the two.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  // A cancelled dialog prints nothing.
  if (dialog.exec() == QDialog::Accepted) PrintPage(printer);
}

void FrmReport::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int top = Px(kBrowserTopTwips);
  // std::abs keeps the height non-negative when the window is shorter than the button strip.
  browser_->setGeometry(0, top, width(), std::abs(height() - top));
}

}  // namespace halcyra::errviewer::windows
