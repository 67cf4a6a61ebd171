#include "configtool/MaskedEdit.h"

namespace halcyra::configtool {

QLineEdit* MaskedEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setEchoMode(QLineEdit::Password);
  // The mask character is the style's choice unless it is named (42 is "*").
  edit->setStyleSheet("lineedit-password-character: 42");
  return edit;
}

}  // namespace halcyra::configtool
