#include "msgbox/server/FrmText.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/Twips.h"

namespace halcyra::msgbox::server {

using gui::ClientSize;

FrmText::FrmText(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      txtText_(new QPlainTextEdit(this)) {
  setWindowTitle("Message");
  txtText_->setObjectName("txtText");
  txtText_->setReadOnly(true);
  txtText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(txtText_);
  resize(ClientSize(4560, 2130));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void FrmText::SetText(const QString& text) {
  txtText_->setPlainText(text);
}

}  // namespace halcyra::msgbox::server
