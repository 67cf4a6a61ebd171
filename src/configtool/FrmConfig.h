#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>
#include <optional>

#include "configtool/MessageBoxes.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"

namespace halcyra::configtool {

class ucValuedCombo;

// The configuration dialog: the clearinghouse account, the scheduling, logging and
// reporting preferences of the connector's settings, and the document tree of the
// document settings with the editor of each document. Works on its own CSettings
// (every value it applies is written at once to the settings file) and on the
// document settings file, which is saved after each confirmed edit.
// Owned by whoever shows it; GUI thread only.
class FrmConfig : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitleSuffix = " - Configuration";
  // After a stored server that the server list does not name.
  static constexpr const char* kUnlistedServerSuffix = " (not in the server list)";
  static constexpr int kWidthTwips = 7800;
  static constexpr int kHeightTwips = 6300;
  static constexpr int kAccountPage = 0;
  static constexpr int kApplicationPage = 1;
  static constexpr int kIntegrationPage = 2;
  // Each top-level node of the document tree keeps its document's Code here.
  static constexpr int kCodeRole = Qt::UserRole;

  // hide_docs_tab hides the "Application" and "Integration Settings" pages; their
  // settings are then neither shown nor written.
  FrmConfig(MessageBoxes boxes, bool hide_docs_tab, QWidget* parent = nullptr);
  ~FrmConfig() override;

  // Reads the settings, the server list and the document settings into the controls.
  // A failure is shown to the user and false returned: the dialog must not be shown,
  // for "&Ok" would write half-loaded values.
  bool Load();

  bool ChangesApplied() const { return changes_applied_; }

  QTabWidget* Pages() const { return pages_; }
  ucValuedCombo* cboServer() const { return cboServer_; }
  QCheckBox* chkSSL() const { return chkSSL_; }
  QRadioButton* optLAN() const { return optLAN_; }
  QRadioButton* optDialUp() const { return optDialUp_; }
  QCheckBox* chkHangUp() const { return chkHangUp_; }
  QLineEdit* txtUserID() const { return txtUserID_; }
  QLineEdit* txtPassword() const { return txtPassword_; }
  QLabel* lblAccountName() const { return lblAccountName_; }
  // Each item keeps its X12Version value as its data.
  QComboBox* cboX12Version() const { return cboX12Version_; }
  QPushButton* btnChangePassword() const { return btnChangePassword_; }
  QCheckBox* chkRunQvld() const { return chkRunQvld_; }
  QCheckBox* chkCloseOnExit() const { return chkCloseOnExit_; }
  QLineEdit* txtInterval() const { return txtInterval_; }
  QComboBox* cboIntervalQual() const { return cboIntervalQual_; }
  QCheckBox* chkSaveLogs() const { return chkSaveLogs_; }
  QLineEdit* txtLogSize() const { return txtLogSize_; }
  QComboBox* cboReportFormat() const { return cboReportFormat_; }
  QCheckBox* chkParseLoadFiles() const { return chkParseLoadFiles_; }
  QTreeWidget* tvDocuments() const { return tvDocuments_; }
  QPushButton* btnRefresh() const { return btnRefresh_; }
  QPushButton* btnOk() const { return btnOk_; }
  QPushButton* btnCancel() const { return btnCancel_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void LoadControls();
  // Reloads the document settings and rebuilds the tree from them.
  void FillTree();
  void EditDocument(QTreeWidgetItem* item);
  void Refresh();
  void ChangePassword();
  void ConnectionChanged();
  // Shows the next (1) or previous (-1) page the user can see, round the end.
  void TurnPage(int step);
  void Ok();
  void reject() override;
  // Checks the controls; the first problem's message, or empty.
  QString Problem() const;
  void Apply();
  // The server this installation talks to, as the user knows it.
  QString ServerShownAs() const;

  MessageBoxes boxes_;
  bool hide_docs_tab_;
  std::unique_ptr<connector::CSettings> settings_;
  connector::ServerList servers_;
  std::optional<connector::DocumentSettingsFile> documents_;
  std::string documents_path_;
  bool changes_applied_ = false;
  // The account as loaded; "&Ok" writes only what differs from it.
  struct {
    QString server;
    QString user;
    QString password;
  } loaded_account_;
  QString loaded_x12_version_;

  QTabWidget* pages_;
  ucValuedCombo* cboServer_;
  QCheckBox* chkSSL_;
  QRadioButton* optLAN_;
  QRadioButton* optDialUp_;
  QCheckBox* chkHangUp_;
  QLineEdit* txtUserID_;
  QLineEdit* txtPassword_;
  QLabel* lblAccountName_;
  QComboBox* cboX12Version_;
  QPushButton* btnChangePassword_;
  QCheckBox* chkRunQvld_;
  QCheckBox* chkCloseOnExit_;
  QLineEdit* txtInterval_;
  QComboBox* cboIntervalQual_;
  QCheckBox* chkSaveLogs_;
  QLineEdit* txtLogSize_;
  QComboBox* cboReportFormat_;
  QCheckBox* chkParseLoadFiles_;
  QTreeWidget* tvDocuments_;
  QPushButton* btnRefresh_;
  QPushButton* btnOk_;
  QPushButton* btnCancel_;
};

}  // namespace halcyra::configtool
