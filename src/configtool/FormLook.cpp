#include "configtool/FormLook.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace halcyra::configtool {

void PaintForm(QWidget& form) {
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, kBackColor);
  form.setPalette(palette);
  form.setAutoFillBackground(true);
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    QPalette button_palette = button->palette();
    button_palette.setColor(QPalette::Button, kButtonColor);
    button->setPalette(button_palette);
  }
}

QIcon ProductIcon() {
  constexpr int kSize = 32;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(31, 78, 140));
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  // Two linked rings with a gear tooth pattern: the link's settings.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawEllipse(QPointF(12, 16), 6, 6);
  painter.drawEllipse(QPointF(20, 16), 6, 6);
  painter.setPen(QPen(QColor(255, 196, 0), 2));
  for (int x : {6, 26}) painter.drawLine(QPointF(x, 8), QPointF(x, 24));
  return QIcon(pixmap);
}

void SetProductIcon(QWidget& form) {
  form.setWindowIcon(ProductIcon());
}

}  // namespace halcyra::configtool
