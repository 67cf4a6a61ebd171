#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "configtool/MessageBoxes.h"

namespace halcyra::configtool {

// The "Change Password" window: collects the current password, the new one and its
// confirmation, and checks the new one against the password rules. It sends nothing;
// the caller reads the three texts when IsOk. Owned by whoever shows it (on the stack
// for a modal show); GUI thread only.
class FrmChangePassword : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Change Password";
  static constexpr int kWidthTwips = 4800;
  static constexpr int kHeightTwips = 2520;

  FrmChangePassword(MessageBoxes boxes, QWidget* parent = nullptr);

  // The account's user ID, for the rule "different than the User ID".
  void SetUserName(const std::string& value) { user_name_ = value; }
  bool IsOk() const { return is_ok_; }

  QString CurrentPassword() const { return txtCurrent_->text(); }
  QString NewPassword() const { return txtNew_->text(); }
  QString Confirmation() const { return txtConfirmation_->text(); }

  QLineEdit* txtCurrent() const { return txtCurrent_; }
  QLineEdit* txtNew() const { return txtNew_; }
  QLineEdit* txtConfirmation() const { return txtConfirmation_; }
  QPushButton* btnOk() const { return btnOk_; }
  QPushButton* btnCancel() const { return btnCancel_; }

 private:
  void Ok();
  void reject() override;

  MessageBoxes boxes_;
  std::string user_name_;
  bool is_ok_ = false;
  QLineEdit* txtCurrent_;
  QLineEdit* txtNew_;
  QLineEdit* txtConfirmation_;
  QPushButton* btnOk_;
  QPushButton* btnCancel_;
};

}  // namespace halcyra::configtool
