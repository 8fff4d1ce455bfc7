// Drawing and clicking of the up-down arrows.
#include "TUpDown.h"

#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "protocol/ErrorGuard.h"

namespace corvan {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

void TUpDown::SetBuddy(QLineEdit* edit) {
  buddy_ = edit;
  // Setting the same position again writes it into the new buddy at once.
  SetPosition(position_);
}

void TUpDown::SetPosition(int position) {
  position_ = position;
  // QString::number: no group separator, whatever the locale.
  if (buddy_) buddy_->setText(QString::number(position_));
  update();
}

void TUpDown::ClickArrow(bool up) {
  // With limits 0 and 8: at 8, up clamps 9 back to 8 and the test below returns. At 12, down gives
  // 8 and goes on, while up also gives 8, which is no step upwards, and returns.
  const int next = std::clamp(up ? position_ + 1 : position_ - 1, minimum_, maximum_);
  if (up ? next <= position_ : next >= position_) return;  // at a limit: no wrap
  // The position and the buddy's text are set before the handler runs, so OnClick reads the new
  // value.
  SetPosition(next);
  Guarded([this] {
    if (OnClick) OnClick(this);
  });
}

void TUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int half = height() / 2;
  // The lower half takes the odd pixel: a height of 19 gives 9 and 10.
  const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
  const QColor face(0xD4, 0xD0, 0xC8);
  const QColor arrow = isEnabled() ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
  for (int i = 0; i < 2; ++i) {
    const QRect r = halves[i];
    const bool down = pressed_ == (i == 0 ? Arrow::Up : Arrow::Down);
    p.fillRect(r, face);
    // Light on the top and left edges looks raised; a pressed half swaps light and dark, and its
    // triangle moves by one pixel.
    p.setPen(down ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? QColor(Qt::white) : QColor(0x40, 0x40, 0x40));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // A small triangle, pointing up on the upper half and down on the lower one.
    const int cx = r.center().x() + (down ? 1 : 0);
    const int cy = r.center().y() + (down ? 1 : 0);
    const int tip = i == 0 ? cy - 1 : cy + 1;
    const int base = i == 0 ? cy + 1 : cy - 1;
    const QPoint triangle[3] = {{cx, tip}, {cx - 3, base}, {cx + 3, base}};
    p.setPen(arrow);
    p.setBrush(arrow);
    p.drawPolygon(triangle, 3);
  }
  if (hasFocus()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // drawRect reaches one pixel past the rectangle's width and height, so -2 leaves the same
    // one-pixel margin as on the other sides.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void TUpDown::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const bool up = event->position().y() < height() / 2.0;
  // Set before the click is handled, so the half is drawn pressed even at a limit, where the
  // position stays.
  pressed_ = up ? Arrow::Up : Arrow::Down;
  update();
  ClickArrow(up);
}

void TUpDown::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = Arrow::None;
  update();
}

// The arrow keys stay ignored; + and - (either row of keys) click the arrows.
void TUpDown::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
      event->accept();
      ClickArrow(true);
      return;
    case Qt::Key_Minus:
      event->accept();
      ClickArrow(false);
      return;
    default: event->ignore();
  }
}

void TUpDown::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // A disabled widget gets no mouse release, so an arrow held at that moment would stay drawn as
    // pressed.
    pressed_ = Arrow::None;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace corvan
