#include "TAbPositionControl.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "protocol/ErrorGuard.h"

namespace corvan {

TAbPositionControl::TAbPositionControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TAbPositionControl::SetRange(int lowestPosition, int highestPosition, double lowestValue, double highestValue) {
  lowestPosition_ = lowestPosition;
  highestPosition_ = highestPosition;
  lowestValue_ = lowestValue;
  highestValue_ = highestValue;
  update();
}

double TAbPositionControl::ValueAt(int position) const {
  if (highestPosition_ == lowestPosition_) return lowestValue_;
  return lowestValue_ + (position - lowestPosition_) * (highestValue_ - lowestValue_) /
                            static_cast<double>(highestPosition_ - lowestPosition_);
}

int TAbPositionControl::NearestPosition(double value) const {
  if (highestValue_ == lowestValue_ || !std::isfinite(value)) return lowestPosition_;
  const double offset = (value - lowestValue_) * (highestPosition_ - lowestPosition_) / (highestValue_ - lowestValue_);
  const double bounded = std::clamp(offset, -1e9, 1e9);
  return lowestPosition_ + static_cast<int>(std::lround(bounded));
}

void TAbPositionControl::SetPosition(int position) {
  if (position == position_) return;
  position_ = position;
  update();
  if (OnValueChange) OnValueChange(this);
}

void TAbPositionControl::SetValue(double value) { SetPosition(NearestPosition(value)); }

void TAbPositionControl::StepTo(int position) {
  SetPosition(std::clamp(position, lowestPosition_, highestPosition_));
}

void TAbPositionControl::SetShowValue(bool show) {
  showValue_ = show;
  update();
}

void TAbPositionControl::SetValueFormat(const QString& format) {
  valueFormat_ = format;
  update();
}

void TAbPositionControl::SetUnit(const QString& unit) {
  unit_ = unit;
  update();
}

QString TAbPositionControl::ValueText() const {
  const int decimals = valueFormat_.contains(QLatin1Char('.')) ? valueFormat_.size() - valueFormat_.indexOf(QLatin1Char('.')) - 1 : 0;
  double v = Value();
  if (decimals == 0) v = std::round(v);
  if (v == 0) v = 0;  // no "-0"
  return QString::number(v, 'f', decimals);
}

void TAbPositionControl::SetBackground(const QColor& colour) {
  background_ = colour;
  update();
}

QColor TAbPositionControl::IndicatorColour() const {
  if (!isEnabled()) return Qt::gray;
  return hasFocus() ? Qt::red : QColor(0, 0x80, 0);
}

void TAbPositionControl::keyPressEvent(QKeyEvent* event) {
  int target = position_;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: target = position_ + 1; break;
    case Qt::Key_Down:
    case Qt::Key_Left: target = position_ - 1; break;
    case Qt::Key_PageUp: target = position_ + changeLarge_; break;
    case Qt::Key_PageDown: target = position_ - changeLarge_; break;
    case Qt::Key_Home: target = lowestPosition_; break;
    case Qt::Key_End: target = highestPosition_; break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  Guarded([&] { StepTo(target); });
}

void TAbPositionControl::wheelEvent(QWheelEvent* event) {
  wheelRemainder_ += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  event->accept();
  // One position a notch, each a step of its own so the callback runs once per position.
  Guarded([&] {
    for (int i = 0; i < std::abs(notches); ++i) StepTo(position_ + (notches > 0 ? 1 : -1));
  });
}

}  // namespace corvan
