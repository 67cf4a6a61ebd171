#include "configtool/FrmChangePassword.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "configtool/FormLook.h"
#include "configtool/MaskedEdit.h"
#include "connector/mClteUtils.h"
#include "gui/Twips.h"

namespace halcyra::configtool {

using gui::Px;

FrmChangePassword::FrmChangePassword(MessageBoxes boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      boxes_(std::move(boxes)),
      txtCurrent_(MaskedEdit(this)),
      txtNew_(MaskedEdit(this)),
      txtConfirmation_(MaskedEdit(this)),
      btnOk_(new QPushButton("&Ok", this)),
      btnCancel_(new QPushButton("&Cancel", this)) {
  setWindowTitle(kTitle);
  SetProductIcon(*this);

  auto* frame = new QGroupBox(this);
  auto* fields = new QFormLayout(frame);
  fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  fields->addRow(new QLabel("Current Password", frame), txtCurrent_);
  fields->addRow(new QLabel("New Password", frame), txtNew_);
  fields->addRow(new QLabel("Confirmation", frame), txtConfirmation_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {btnOk_, btnCancel_}) {
    button->setMinimumWidth(Px(1215));
    buttons->addWidget(button);
  }
  btnOk_->setDefault(true);
  btnCancel_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addStretch();
  layout->addLayout(buttons);

  PaintForm(*this);
  setFixedSize(Px(kWidthTwips), Px(kHeightTwips));
  // Centred on its owner.
  if (parent) move(parent->window()->geometry().center() - rect().center());

  connect(btnOk_, &QPushButton::clicked, this, &FrmChangePassword::Ok);
  connect(btnCancel_, &QPushButton::clicked, this, &FrmChangePassword::reject);
}

void FrmChangePassword::Ok() {
  const auto refuse = [this](const QString& message, QLineEdit* field) {
    boxes_.ShowError(this, message);
    field->setFocus();
    field->selectAll();
  };
  if (CurrentPassword().trimmed().isEmpty())
    return refuse("You must specify the old password", txtCurrent_);
  if (NewPassword().trimmed().isEmpty()) return refuse("You must specify a new password", txtNew_);
  if (NewPassword() != Confirmation())
    return refuse("The new password and it's confirmation must match!", txtConfirmation_);
  if (const int rule = connector::mClteUtils::CheckPasswordRules(
          user_name_, CurrentPassword().toStdString(), NewPassword().toStdString()))
    return refuse(QString::fromStdString(connector::mClteUtils::PasswordRuleMessage(rule)),
                  txtNew_);
  is_ok_ = true;
  accept();
}

void FrmChangePassword::reject() {
  is_ok_ = false;
  QDialog::reject();
}

}  // namespace halcyra::configtool
