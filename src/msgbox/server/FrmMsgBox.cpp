/*
 * Builds and drives the status dialog: a one-column list of lines with state icons, a progress
 * bar, a Cancel/Close button and a View Detail button. AddMsg appends or replaces lines and,
 * unless manual_progress_bar is set, moves the bar from the line's state. AddDetail collects text
 * that ViewDetail shows in a message box or a FrmText window. Every close attempt goes through
 * closeEvent, which emits CancelAction and accepts only after EnableClose, then hides the detail
 * window and emits Closed. LayOut places the widgets in twips from the window's outer size on each
 * resize.
 */
#include "msgbox/server/FrmMsgBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "gui/Twips.h"
#include "msgbox/server/MsgBoxIcons.h"

namespace halcyra::msgbox::server {
namespace {

using gui::ClientSize;
using gui::OuterHeightTwips;
using gui::OuterWidthTwips;
using gui::Px;

const QColor kBackColor(236, 236, 236);
const QColor kButtonColor(199, 209, 222);
constexpr int kButtonWidthTwips = 1215;
constexpr int kButtonHeightTwips = 375;
constexpr int kProgressHeightTwips = 240;

// Without auto-fill the widget would not paint its background with the palette's color.
void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

FrmMsgBox::FrmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      lvMsgBox_(new QTreeWidget(this)),
      pbStatus_(new QProgressBar(this)),
      btnClose_(new QPushButton("&Cancel", this)),
      btnDetails_(new QPushButton("&View Detail...", this)) {
  setObjectName("frmMsgBox");
  setWindowTitle(kDefaultTitle);
  setWindowIcon(WindowIcon());
  setModal(false);
  // The window is rarely the active one (the user works in the program it reports
  // for); a cut line's tooltip must show all the same.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  Paint(this, QPalette::Window, kBackColor);

  lvMsgBox_->setObjectName("lvMsgBox");
  lvMsgBox_->setColumnCount(1);
  lvMsgBox_->setHeaderHidden(true);
  lvMsgBox_->setRootIsDecorated(false);
  lvMsgBox_->setFrameShape(QFrame::Box);
  lvMsgBox_->setFrameShadow(QFrame::Plain);
  lvMsgBox_->setSelectionMode(QAbstractItemView::NoSelection);
  lvMsgBox_->setFocusPolicy(Qt::NoFocus);
  lvMsgBox_->setIconSize(QSize(16, 16));
  // The column is sized to the list; a long line is cut short rather than scrolled
  // (its tooltip holds the whole text).
  lvMsgBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lvMsgBox_->setTextElideMode(Qt::ElideRight);
  lvMsgBox_->header()->setStretchLastSection(false);
  QPalette list_palette = lvMsgBox_->palette();
  list_palette.setColor(QPalette::Base, kBackColor);
  list_palette.setColor(QPalette::WindowText, QColor(160, 160, 160));
  lvMsgBox_->setPalette(list_palette);

  pbStatus_->setObjectName("pbStatus");
  pbStatus_->setRange(0, 100);
  pbStatus_->setValue(0);
  pbStatus_->setTextVisible(false);

  for (QPushButton* button : {btnClose_, btnDetails_})
    Paint(button, QPalette::Button, kButtonColor);
  btnClose_->setObjectName("btnClose");
  btnClose_->setDefault(true);
  btnDetails_->setObjectName("btnDetails");
  btnDetails_->setEnabled(false);
  // Cancel uses close(), so it still emits CancelAction but is refused until EnableClose.
  connect(btnClose_, &QPushButton::clicked, this, [this] { close(); });
  connect(btnDetails_, &QPushButton::clicked, this, &FrmMsgBox::ViewDetail);

  setMinimumSize(ClientSize(kMinimumWidthTwips, kMinimumHeightTwips));
  resize(ClientSize(kInitialWidthTwips, kInitialHeightTwips));
  // Centers on the primary screen's usable area; with no screen the window keeps its default
  // position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  LayOut();
}

// State 0 and 5 give 0, 1 gives 100, and 2 to 4 give 5; any other state leaves the bar unchanged.
int FrmMsgBox::ProgressFor(int qualifier) {
  switch (qualifier) {
    case 0:
      return 0;
    case 1:
      return 100;
    case 2:
    case 3:
    case 4:
      return 5;
    case 5:
      return 0;
    default:
      return -1;
  }
}

void FrmMsgBox::SetProgressFrom(int qualifier) {
  int value = ProgressFor(qualifier);
  if (value >= 0) pbStatus_->setValue(value);
}

// lngPos is one-based. With 3 lines, lngPos 2 rewrites the second line and returns 2, while 0, a
// negative value or 7 appends and returns 4.
int FrmMsgBox::AddMsg(const QString& strMessage, int icQualifier, int lngPos) {
  // The window only shows up once the first message arrives.
  if (!isVisible()) show();
  int result;
  int count = lvMsgBox_->topLevelItemCount();
  if (lngPos > 0 && lngPos <= count) {
    QTreeWidgetItem* item = lvMsgBox_->topLevelItem(lngPos - 1);
    item->setText(0, strMessage);
    item->setToolTip(0, strMessage);
    item->setIcon(0, StateIcon(icQualifier));
    item->setData(0, kQualifierRole, icQualifier);
    result = lngPos;
  } else {
    auto* item = new QTreeWidgetItem(lvMsgBox_, QStringList{strMessage});
    // A line too long for the list is cut short; hovering shows all of it.
    item->setToolTip(0, strMessage);
    item->setData(0, kQualifierRole, icQualifier);
    // A new line in state 0 is a bold heading with no icon; a rewritten line always gets an icon.
    if (icQualifier == 0) {
      QFont bold = item->font(0);
      bold.setBold(true);
      item->setFont(0, bold);
    } else {
      item->setIcon(0, StateIcon(icQualifier));
    }
    lvMsgBox_->scrollToItem(item);
    result = count + 1;
  }
  if (!manual_progress_bar) SetProgressFrom(icQualifier);
  // repaint paints at once, so the line shows even while the caller keeps the event loop busy.
  repaint();
  if (btnClose_->isEnabled()) btnClose_->setFocus();
  return result;
}

void FrmMsgBox::AddDetail(const QString& strDetails, int /*lngQlfr*/, bool Tittle) {
  btnDetails_->setEnabled(true);
  // Detail lines are indented by two spaces and title lines are not; each ends in CRLF.
  details_ += (Tittle ? QString() : QStringLiteral("  ")) + strDetails + QStringLiteral("\r\n");
}

void FrmMsgBox::Clear(bool DisableClose) {
  lvMsgBox_->clear();
  pbStatus_->setValue(0);
  if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
    bool was_visible = isVisible();
    // Changing the flags hides a shown window; show it again.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (was_visible) show();
  }
  // Each Clear brings the window to the front, and the stay-on-top flag is set only once.
  raise();
  if (DisableClose) btnClose_->setEnabled(false);
}

// An empty list leaves everything as it is.
void FrmMsgBox::ChangeLastTo(int icQualifier) {
  int count = lvMsgBox_->topLevelItemCount();
  if (count == 0) return;
  QTreeWidgetItem* last = lvMsgBox_->topLevelItem(count - 1);
  last->setIcon(0, StateIcon(icQualifier));
  last->setData(0, kQualifierRole, icQualifier);
  SetProgressFrom(icQualifier);
}

// False when closeEvent refused the close because EnableClose has not run.
bool FrmMsgBox::CloseWindow() {
  return close();
}

void FrmMsgBox::EnableClose() {
  btnClose_->setText("&Close");
  btnClose_->setEnabled(true);
  close_allowed_ = true;
}

bool FrmMsgBox::ChangeProgressBar(double dblPercent) {
  // The negated test also rejects NaN. For example, 42.9 sets the bar to 42.
  if (!(dblPercent >= 0 && dblPercent <= 100)) return false;
  // The bar holds whole steps; the value is single precision, truncated like the control.
  pbStatus_->setValue(static_cast<int>(static_cast<float>(dblPercent)));
  return true;
}

// close_allowed_ stays as it is, so after EnableClose the system menu can still close the window.
void FrmMsgBox::DisableClose() {
  btnClose_->setEnabled(false);
}

void FrmMsgBox::ViewDetail() {
  if (details_as_msg_box) {
    auto* box =
        new QMessageBox(QMessageBox::Information, windowTitle(), details_, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal and not blocking: the server keeps answering its clients.
    box->open();
    return;
  }
  // The window is made once and reused; frmText_ is a QPointer, so it is made again if it has been
  // deleted.
  if (!frmText_) frmText_ = new FrmText(this);
  frmText_->SetText(details_);
  frmText_->show();
  frmText_->raise();
}

void FrmMsgBox::closeEvent(QCloseEvent* event) {
  // Emitted before the check, so even a refused close reports the cancel.
  emit CancelAction(1);
  if (!close_allowed_) {
    event->ignore();
    return;
  }
  event->accept();
  if (frmText_) frmText_->hide();
  emit Closed();
}

void FrmMsgBox::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A minimized window keeps its last layout.
  if (!isMinimized()) LayOut();
}

// The list starts 50 twips from the top and leaves 1450 twips below it for the bar and the
// buttons. At an outer height of 4695 twips, the list is 3245 tall and ends at 3295, the bar
// starts at 3355 and the buttons at 3745. Both buttons share one width, the larger of 1215 twips
// and either size hint. Close ends 150 twips left of the middle, and View Detail starts 200 twips
// after it.
void FrmMsgBox::LayOut() {
  int width = OuterWidthTwips(this->width());
  int height = OuterHeightTwips(this->height());
  int list_top = 50;
  int list_height = height - 1450;
  lvMsgBox_->setGeometry(Px(50), Px(list_top), Px(width - 180), Px(list_height));
  lvMsgBox_->setColumnWidth(0, Px(width - 200));
  int list_bottom = list_top + list_height;
  // The measures are outer ones; the bar keeps inside the client area with the list's margin.
  int bar_width = std::min(Px(width - 150), this->width() - 2 * Px(50));
  pbStatus_->setGeometry(Px(50), Px(list_bottom + 60), bar_width, Px(kProgressHeightTwips));

  int button_width = std::max(Px(kButtonWidthTwips), std::max(btnClose_->sizeHint().width(),
                                                              btnDetails_->sizeHint().width()));
  int button_top = Px(list_bottom + 450);
  int close_left = Px(width / 2 - 150) - button_width;
  btnClose_->setGeometry(close_left, button_top, button_width, Px(kButtonHeightTwips));
  btnDetails_->setGeometry(close_left + button_width + Px(200), button_top, button_width,
                           Px(kButtonHeightTwips));
}

}  // namespace halcyra::msgbox::server
