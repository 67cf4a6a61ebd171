/*
 * All three kinds of box go through one helper and differ only in their icon. Each box is modal,
 * shows plain text under MsgTitle's caption, and returns once the user presses OK.
 */
#include "configtool/MessageBoxes.h"

#include <QMessageBox>

namespace halcyra::configtool {
namespace {

void Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, QString text) {
  // Text built with CR LF line ends breaks once at each pair.
  text.replace("\r\n", "\n");
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

QString MessageBoxes::MsgTitle() const {
  return QString::fromStdString(app_title_.empty() ? kDefaultTitle : app_title_);
}

void MessageBoxes::ShowError(QWidget* parent, const QString& text) const {
  Show(parent, QMessageBox::Critical, MsgTitle(), text);
}

void MessageBoxes::ShowWarning(QWidget* parent, const QString& text) const {
  Show(parent, QMessageBox::Warning, MsgTitle(), text);
}

void MessageBoxes::ShowInfo(QWidget* parent, const QString& text) const {
  Show(parent, QMessageBox::Information, MsgTitle(), text);
}

}  // namespace halcyra::configtool
