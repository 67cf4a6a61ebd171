#include "errviewer/windows/FittedPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cmath>
#include <vector>

namespace halcyra::errviewer::windows {
namespace {

// The right edge of the widest table, nested ones included, plus the page's margin.
qreal ContentWidth(QTextDocument& page) {
  QAbstractTextDocumentLayout* layout = page.documentLayout();
  qreal right = 0;
  const QList<QTextFrame*> top = page.rootFrame()->childFrames();
  std::vector<QTextFrame*> frames(top.begin(), top.end());
  while (!frames.empty()) {
    QTextFrame* frame = frames.back();
    frames.pop_back();
    right = std::max(right, layout->frameBoundingRect(frame).right());
    for (QTextFrame* child : frame->childFrames()) frames.push_back(child);
  }
  return right + page.documentMargin();
}

// The resolution a document without a paint device of its own is laid out at.
qreal LayoutDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? std::round(screen->logicalDotsPerInchX()) : 96;
}

// Draws one page of the paginated document; the painter is in document units.
void DrawPage(QTextDocument& page, int index, QPainter& painter) {
  const QSizeF size = page.pageSize();
  const QRectF view(0, index * size.height(), size.width(), size.height());
  painter.save();
  painter.translate(0, -view.top());
  painter.setClipRect(view);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = view;
  // Black on paper, whatever the desktop's text colour.
  context.palette.setColor(QPalette::Text, Qt::black);
  page.documentLayout()->draw(&painter, context);
  painter.restore();
}

}  // namespace

void PrintFitted(QTextDocument& page, QPrinter& printer) {
  QPainter painter(&printer);
  if (!painter.isActive()) return;
  const QRectF paper(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
  const qreal number_height = 2 * painter.fontMetrics().height();
  // Document units are the screen's pixels; the paper's area above the page number
  // in those units, then as wide as the content needs.
  const qreal to_page = LayoutDpi() / printer.logicalDpiX();
  const QSizeF area(paper.width() * to_page, (paper.height() - number_height) * to_page);
  page.setPageSize(area);
  const qreal width = std::max(area.width(), ContentWidth(page));
  const qreal shrink = area.width() / width;
  page.setPageSize(QSizeF(width, area.height() / shrink));
  const qreal to_paper = shrink / to_page;
  for (int index = 0; index < page.pageCount(); ++index) {
    if (index > 0) printer.newPage();
    painter.save();
    painter.scale(to_paper, to_paper);
    DrawPage(page, index, painter);
    painter.restore();
    painter.drawText(paper, Qt::AlignRight | Qt::AlignBottom, QString::number(index + 1));
  }
}

}  // namespace halcyra::errviewer::windows
