#include "TAbDial.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvan {

TAbDial::TAbDial(QWidget* parent) : TAbPositionControl(parent) { setCursor(Qt::CrossCursor); }

QSize TAbDial::sizeHint() const { return ShowValue() ? QSize(33, 57) : QSize(33, 36); }

void TAbDial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Background());
  const int top = ShowValue() ? height() - width() : 0;
  QRect dial(2, top + 2, width() - 4, width() - 4);
  p.setPen(Qt::gray);
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  p.drawEllipse(dial);
  if (ShowValue()) {
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawText(QRect(0, 0, width(), top), Qt::AlignRight | Qt::AlignVCenter, ValueText());
  }
}

void TAbDial::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TAbDial::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TAbDial::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvan
