/*
 * Draws the report windows' pictures at run time with QPainter. Each function paints on a fresh
 * transparent 32×32 pixmap from Canvas and wraps it in a QIcon. Shapes are painted back to front,
 * so later calls cover earlier ones where they overlap.
 */
#include "errviewer/windows/ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace halcyra::errviewer::windows {
namespace {

// All coordinates below are pixels of this square, so changing it does not rescale the drawings.
constexpr int kSize = 32;

QPixmap Canvas() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap's contents are undefined, so it is filled transparent and the button's
  // background shows around the shapes.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QIcon ProductIcon() {
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(31, 78, 140));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  // A report sheet with a red mark: an error report.
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(9, 6, 14, 20));
  painter.setPen(QPen(QColor(31, 78, 140), 1.5));
  for (int y : {11, 15, 19}) painter.drawLine(QPointF(12, y), QPointF(20, y));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 30, 30));
  painter.drawEllipse(QPointF(22, 23), 5, 5);
  return QIcon(pixmap);
}

QIcon PrintPicture() {
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(60, 60, 60), 1.5));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(9, 3, 14, 10));  // paper going in
  painter.setBrush(QColor(120, 120, 130));
  // The body covers the incoming sheet's bottom row (y 12 to 13) because it is drawn after it, so
  // the sheet looks fed into the slot.
  painter.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);  // the body
  painter.setBrush(Qt::white);
  // This is drawn after the body, so the outgoing sheet (y 19 to 29) lies in front of the body's
  // lower part.
  painter.drawRect(QRectF(9, 19, 14, 10));  // paper coming out
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  for (int y : {22, 25}) painter.drawLine(QPointF(11, y), QPointF(21, y));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 180, 60));
  painter.drawEllipse(QPointF(25, 15.5), 1.5, 1.5);
  return QIcon(pixmap);
}

QIcon ExitPicture() {
  QPixmap pixmap = Canvas();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(60, 60, 60), 1.5));
  painter.setBrush(QColor(150, 100, 60));
  painter.drawRect(QRectF(5, 3, 14, 26));  // the door
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(240, 200, 80));
  painter.drawEllipse(QPointF(16, 16), 1.5, 1.5);
  QPainterPath arrow;
  // The arrow is traced from the shaft's top left: the shaft runs from x 20 to 25 between y 13 and
  // 19, then the head widens to y 9 and 23 with its tip at (31, 16), just right of the door's edge
  // at 19.
  arrow.moveTo(20, 13);
  arrow.lineTo(25, 13);
  arrow.lineTo(25, 9);
  arrow.lineTo(31, 16);
  arrow.lineTo(25, 23);
  arrow.lineTo(25, 19);
  arrow.lineTo(20, 19);
  arrow.closeSubpath();
  painter.setBrush(QColor(200, 30, 30));
  painter.drawPath(arrow);
  return QIcon(pixmap);
}

}  // namespace halcyra::errviewer::windows
