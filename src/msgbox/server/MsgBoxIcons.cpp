#include "msgbox/server/MsgBoxIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace halcyra::msgbox::server {
namespace {

// Drawn in a 16-unit box and rendered at a few sizes, so they stay sharp on any scale.
using Painter = void (*)(QPainter&);

void DrawOk(QPainter& p) {
  p.setBrush(QColor(46, 157, 58));
  p.setPen(QPen(QColor(30, 110, 40), 1));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath tick;
  tick.moveTo(4.5, 8.5);
  tick.lineTo(7, 11);
  tick.lineTo(11.5, 5.5);
  p.drawPath(tick);
}

void DrawRun(QPainter& p) {
  p.setBrush(QColor(47, 111, 208));
  p.setPen(QPen(QColor(30, 75, 150), 1));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPolygonF arrow({QPointF(6, 4.5), QPointF(11.5, 8), QPointF(6, 11.5)});
  p.drawPolygon(arrow);
}

void DrawWarn(QPainter& p) {
  p.setBrush(QColor(240, 180, 0));
  p.setPen(QPen(QColor(170, 120, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPolygonF triangle({QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)});
  p.drawPolygon(triangle);
  p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 6), QPointF(8, 9.5));
  p.drawPoint(QPointF(8, 12.3));
}

void DrawStop(QPainter& p) {
  p.setBrush(QColor(208, 58, 47));
  p.setPen(QPen(QColor(150, 35, 30), 1));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
  p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

void DrawTime(QPainter& p) {
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(90, 90, 110), 1.5));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(QPen(QColor(40, 40, 60), 1.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 8), QPointF(8, 4));
  p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

QIcon Render(Painter draw) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon StateIcon(int qualifier) {
  static const std::array<QIcon, 5> kIcons = {Render(DrawOk), Render(DrawRun), Render(DrawWarn),
                                              Render(DrawStop), Render(DrawTime)};
  if (qualifier < 1 || qualifier > 5) return {};
  return kIcons[static_cast<std::size_t>(qualifier - 1)];
}

QIcon WindowIcon() {
  return StateIcon(2);
}

}  // namespace halcyra::msgbox::server
