#pragma once

#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "msgbox/server/FrmText.h"

namespace halcyra::msgbox::server {

// frmMsgBox: the status window shared by every CMsgBox. Closing it (button, system
// menu or CloseWindow) first announces CancelAction; it is refused until EnableClose.
class FrmMsgBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kDefaultTitle = "Tanwick Status";
  static constexpr int kInitialWidthTwips = 3495;
  static constexpr int kInitialHeightTwips = 4695;
  static constexpr int kMinimumWidthTwips = 3420;
  static constexpr int kMinimumHeightTwips = 2580;
  // Each line keeps its state here, beside its icon.
  static constexpr int kQualifierRole = Qt::UserRole;

  explicit FrmMsgBox(QWidget* parent = nullptr);

  int AddMsg(const QString& strMessage, int icQualifier, int lngPos);
  void AddDetail(const QString& strDetails, int lngQlfr, bool Tittle);  // `Tittle`: deliberate
  void Clear(bool DisableClose);
  void ChangeLastTo(int icQualifier);
  // Starts the close path; true when the window closed.
  bool CloseWindow();
  void EnableClose();
  // False (and nothing changes) outside 0 to 100.
  bool ChangeProgressBar(double dblPercent);
  void DisableClose();

  bool manual_progress_bar = false;
  bool details_as_msg_box = false;
  void SetFormTitle(const QString& title) { setWindowTitle(title); }
  QString FormTitle() const { return windowTitle(); }

  // Also the state a test or a probe looks at.
  const QString& DetailsText() const { return details_; }
  bool CloseAllowed() const { return close_allowed_; }
  QTreeWidget* lvMsgBox() const { return lvMsgBox_; }
  QProgressBar* pbStatus() const { return pbStatus_; }
  QPushButton* btnClose() const { return btnClose_; }
  QPushButton* btnDetails() const { return btnDetails_; }
  FrmText* frmText() const { return frmText_; }

  // The progress a line state stands for; -1 leaves the bar as it is.
  static int ProgressFor(int qualifier);

 signals:
  void CancelAction(int Flag);
  // The close went through; the window is gone from the screen.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Escape does not close the window: only the close path does.
  void reject() override {}

 private:
  void ViewDetail();
  void SetProgressFrom(int qualifier);
  void LayOut();

  QTreeWidget* lvMsgBox_;
  QProgressBar* pbStatus_;
  QPushButton* btnClose_;
  QPushButton* btnDetails_;
  QPointer<FrmText> frmText_;
  QString details_;
  bool close_allowed_ = false;
};

}  // namespace halcyra::msgbox::server
