#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <string>

namespace halcyra::errviewer::windows {

// The list window "Submitted Files Reports": the stored reports of the error report
// folder, newest first, with check boxes; the checked ones are viewed together on one
// page in the report window. Esc checks every row (and clears them again), Enter views.
// Owned by whoever shows it; GUI thread only.
class FrmErrList : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Submitted Files Reports";
  static constexpr int kWidthTwips = 6765;
  static constexpr int kHeightTwips = 3570;
  // Each row keeps the path of its stored report here.
  static constexpr int kStoredReportRole = Qt::UserRole;

  // Loads the index; an index that cannot be read leaves the list empty.
  explicit FrmErrList(QWidget* parent = nullptr);

  // Writes the report page for the checked rows, in list order, and returns its path.
  std::string WriteCheckedPage() const;

  bool SelectAllFlag() const { return select_all_; }
  QTreeWidget* lvReports() const { return lvReports_; }
  QPushButton* btnSelectAll() const { return btnSelectAll_; }
  QPushButton* btnViewReport() const { return btnViewReport_; }
  QPushButton* btnClose() const { return btnClose_; }

 protected:
  // Esc is the select-all button's, as the window's cancel button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LoadReports();
  void SelectAll();
  void ViewReport();

  QTreeWidget* lvReports_;
  QPushButton* btnSelectAll_;
  QPushButton* btnViewReport_;
  QPushButton* btnClose_;
  bool select_all_ = false;
};

}  // namespace halcyra::errviewer::windows
