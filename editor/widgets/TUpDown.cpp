#include "TUpDown.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "protocol/ErrorGuard.h"

namespace corvan {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {}

void TUpDown::SetBuddy(QLineEdit* edit) {
  buddy_ = edit;
  SetPosition(position_);
}

void TUpDown::SetPosition(int position) {
  position_ = position;
  if (buddy_) buddy_->setText(QString::number(position_));
  update();
}

void TUpDown::ClickArrow(bool up) {
  const int next = up ? position_ + 1 : position_ - 1;
  if (next < minimum_ || next > maximum_) return;
  SetPosition(next);
  Guarded([this] {
    if (OnClick) OnClick(this);
  });
}

void TUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
}

void TUpDown::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  ClickArrow(event->position().y() < height() / 2.0);
}

void TUpDown::keyPressEvent(QKeyEvent* event) { event->ignore(); }

}  // namespace corvan
