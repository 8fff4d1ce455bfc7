#include "TColor95Button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "protocol/ErrorGuard.h"

namespace corvan {

TColor95Button::TColor95Button(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

bool TColor95Button::IsLight(const QColor& face) {
  const int below = (face.red() < 128) + (face.green() < 128) + (face.blue() < 128);
  return below <= 1;
}

void TColor95Button::Click() {
  Guarded([this] {
    if (OnClick) OnClick(this);
  });
}

void TColor95Button::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), colour_);
  p.setPen(isEnabled() ? CaptionColour() : Qt::gray);
  p.drawText(rect(), Qt::AlignCenter, caption_);
}

void TColor95Button::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  event->accept();
}

void TColor95Button::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) Click();
}

void TColor95Button::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace corvan
