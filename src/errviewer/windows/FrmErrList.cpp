/*
 * Shows the stored error reports as a fixed-size list with check boxes, laid out in twips. The
 * constructor fills the rows from the notification index, and each row keeps its stored report's
 * path under kStoredReportRole. View Report turns the checked paths into one report page, then
 * shows that page in a modal FrmReport. Select All toggles every check box, driven by select_all_
 * rather than by the rows' current checks.
 */
#include "errviewer/windows/FrmErrList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>

#include "errviewer/NotifIndex.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/ReportPage.h"
#include "errviewer/windows/ButtonPictures.h"
#include "errviewer/windows/FrmReport.h"
#include "gui/Twips.h"
#include "platform/AutomationError.h"

namespace halcyra::errviewer::windows {

using gui::Px;

// There is no maximize hint, and the fixed-size hint matches the setFixedSize call below.
FrmErrList::FrmErrList(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lvReports_(new QTreeWidget(this)),
      btnSelectAll_(new QPushButton("&Select All", this)),
      btnViewReport_(new QPushButton("&View Report", this)),
      btnClose_(new QPushButton("&Close", this)) {
  setWindowTitle(kTitle);
  setWindowIcon(ProductIcon());
  setFixedSize(Px(kWidthTwips), Px(kHeightTwips));

  lvReports_->setGeometry(0, Px(240), Px(6735), Px(2655));
  lvReports_->setRootIsDecorated(false);
  lvReports_->setUniformRowHeights(true);
  lvReports_->setHeaderLabels({"File Name", "Date", "Error Notification Date"});
  // Without stretching, the last column keeps the same width as the other two.
  lvReports_->header()->setStretchLastSection(false);
  // 6735 / 3 rounds to 2245 twips, less 120 gives 2125 twips per column; the three columns fill
  // 6375 of the list's 6735 twips.
  const int column_width = Px(static_cast<int>(std::lround(6735 / 3.0)) - 120);
  for (int column = 0; column < 3; ++column) lvReports_->setColumnWidth(column, column_width);

  btnSelectAll_->setGeometry(Px(2160), Px(3120), Px(1335), Px(375));
  btnViewReport_->setGeometry(Px(3840), Px(3120), Px(1335), Px(375));
  btnClose_->setGeometry(Px(5280), Px(3120), Px(1335), Px(375));
  // Only View Report is the default button, so Enter always views; the others are kept from taking
  // Enter when they have focus.
  btnSelectAll_->setAutoDefault(false);
  btnClose_->setAutoDefault(false);
  btnViewReport_->setDefault(true);
  connect(btnSelectAll_, &QPushButton::clicked, this, &FrmErrList::SelectAll);
  connect(btnViewReport_, &QPushButton::clicked, this, &FrmErrList::ViewReport);
  // Hiding the modal dialog ends its exec, so Close returns control to whoever showed the list.
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::hide);

  // The rows are loaded once, when the window is built; reopening the list builds a new window.
  LoadReports();
}

void FrmErrList::LoadReports() {
  // Rows follow the order of index.Entries().
  const NotifIndex index(ErrorReportFolder());
  for (const NotifEntry& entry : index.Entries()) {
    auto* row = new QTreeWidgetItem(lvReports_);
    row->setText(0, QString::fromStdString(entry.RefFileName));
    row->setText(1, QString::fromStdString(entry.RefFileDate));
    row->setText(2, QString::fromStdString(entry.Date));
    // The stored file is always looked for in this folder, whatever the index says.
    row->setData(0, kStoredReportRole, QString::fromStdString(index.StoredReportPath(entry)));
    // The checkable flag together with an explicit Unchecked state is what makes the check box
    // appear in column 0.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
  }
  // The first row gets the focus cursor without being selected; an empty list is skipped.
  if (lvReports_->topLevelItemCount() > 0)
    lvReports_->setCurrentItem(lvReports_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void FrmErrList::SelectAll() {
  // The toggle works from the flag, not the rows: after some rows are checked by hand, the first
  // press still checks all of them.
  select_all_ = !select_all_;
  for (int row = 0; row < lvReports_->topLevelItemCount(); ++row)
    lvReports_->topLevelItem(row)->setCheckState(0, select_all_ ? Qt::Checked : Qt::Unchecked);
  btnSelectAll_->setText(select_all_ ? "&Unselect All" : "&Select All");
}

// Rows are scanned top to bottom, so the page keeps list order; with none checked, an empty list
// is passed on.
std::string FrmErrList::WriteCheckedPage() const {
  std::vector<std::string> checked;
  for (int row = 0; row < lvReports_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = lvReports_->topLevelItem(row);
    if (item->checkState(0) == Qt::Checked)
      checked.push_back(item->data(0, kStoredReportRole).toString().toStdString());
  }
  return WriteReportPage(StoredReportsBody(checked));
}

void FrmErrList::ViewReport() {
  std::string page;
  // Only a failure to write the page is caught; it is reported in a message box and no report
  // window opens.
  try {
    page = WriteCheckedPage();
  } catch (const platform::AutomationError& error) {
    QMessageBox::critical(
        this, kTitle,
        "The report page cannot be written: " + QString::fromStdString(error.description()));
    return;
  }
  // The report window lives on the stack and is destroyed when its exec returns.
  FrmReport report(this);
  report.ViewReport(QString::fromStdString(page));
  report.exec();
}

void FrmErrList::keyPressEvent(QKeyEvent* event) {
  // QDialog's own Esc handling would reject and close the dialog; here plain Esc presses Select
  // All instead, and Esc with modifiers falls through.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    btnSelectAll_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace halcyra::errviewer::windows
