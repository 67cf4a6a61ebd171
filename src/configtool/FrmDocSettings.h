#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <pugixml.hpp>

#include <string>

#include "configtool/MessageBoxes.h"
#include "configtool/ucChooseDir.h"
#include "configtool/ucValuedCombo.h"

namespace halcyra::configtool {

// The "Documents Settings" window: edits one Document element of the document
// settings (its folders, received file names, row delimiter, merging and FTP
// exchange). It writes only into the element, and only when the user confirms with
// "&Ok"; saving the document is the caller's. The element belongs to the caller's
// document, which must outlive the window. GUI thread only.
class FrmDocSettings : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Documents Settings";
  static constexpr int kWidthTwips = 7560;
  static constexpr int kHeightTwips = 5400;
  static constexpr int kDirectoriesPage = 0;
  static constexpr int kFtpPage = 1;

  FrmDocSettings(MessageBoxes boxes, QWidget* parent = nullptr);

  pugi::xml_node Node() const { return node_; }
  void SetNode(pugi::xml_node node) { node_ = node; }
  // Fills the controls from the element; the "FTP" page shows only for entity type "I".
  void DisplayData(const std::string& EntityType);
  bool IsOk() const { return is_ok_; }

  QLabel* lblName() const { return lblName_; }
  QTabWidget* Pages() const { return pages_; }
  QLineEdit* txtInbound() const { return txtInbound_; }
  QLineEdit* txtFileName() const { return txtFileName_; }
  QLineEdit* txtSendFiles() const { return txtSendFiles_; }
  QLineEdit* txtOutbound() const { return txtOutbound_; }
  QLineEdit* txtHistory() const { return txtHistory_; }
  ucChooseDir* dirInbound() const { return dirInbound_; }
  ucChooseDir* dirOutbound() const { return dirOutbound_; }
  ucChooseDir* dirHistory() const { return dirHistory_; }
  QCheckBox* chkCompact() const { return chkCompact_; }
  ucValuedCombo* cboDelimiter() const { return cboDelimiter_; }
  QLineEdit* txtOther() const { return txtOther_; }
  QLineEdit* txtFtpServer() const { return txtFtpServer_; }
  QLineEdit* txtFtpPort() const { return txtFtpPort_; }
  QLineEdit* txtFtpUser() const { return txtFtpUser_; }
  QLineEdit* txtFtpPassword() const { return txtFtpPassword_; }
  QLineEdit* txtFtpConfirmation() const { return txtFtpConfirmation_; }
  QLineEdit* txtFtpInbound() const { return txtFtpInbound_; }
  QLineEdit* txtFtpOutbound() const { return txtFtpOutbound_; }
  QLineEdit* txtFtpFileExt() const { return txtFtpFileExt_; }
  QPushButton* btnOk() const { return btnOk_; }
  QPushButton* btnCancel() const { return btnCancel_; }

 private:
  void Ok();
  void reject() override;
  // The message for a folder field that names no folder this user may write to;
  // empty when the field is empty or the folder is usable.
  static QString FolderProblem(const QString& folder, const char* missing, const char* unwritable);

  MessageBoxes boxes_;
  pugi::xml_node node_;
  bool is_ok_ = false;
  QLabel* lblName_;
  QTabWidget* pages_;
  QLineEdit* txtInbound_;
  QLineEdit* txtFileName_;
  QLineEdit* txtSendFiles_;
  QLineEdit* txtOutbound_;
  QLineEdit* txtHistory_;
  ucChooseDir* dirInbound_;
  ucChooseDir* dirOutbound_;
  ucChooseDir* dirHistory_;
  QCheckBox* chkCompact_;
  ucValuedCombo* cboDelimiter_;
  QLineEdit* txtOther_;
  QLineEdit* txtFtpServer_;
  QLineEdit* txtFtpPort_;
  QLineEdit* txtFtpUser_;
  QLineEdit* txtFtpPassword_;
  QLineEdit* txtFtpConfirmation_;
  QLineEdit* txtFtpInbound_;
  QLineEdit* txtFtpOutbound_;
  QLineEdit* txtFtpFileExt_;
  QPushButton* btnOk_;
  QPushButton* btnCancel_;
};

}  // namespace halcyra::configtool
