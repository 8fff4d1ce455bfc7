// Position model, steps and value box shared by the knob and the vertical slider.
#include "TAbPositionControl.h"

#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include "Fonts.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

TAbPositionControl::TAbPositionControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFont(ArialFont(11));
}

void TAbPositionControl::SetRange(int lowestPosition, int highestPosition, double lowestValue, double highestValue) {
  lowestPosition_ = lowestPosition;
  highestPosition_ = highestPosition;
  lowestValue_ = lowestValue;
  highestValue_ = highestValue;
  if (InRange()) beyondValue_.reset();
  update();
}

int TAbPositionControl::DrawnPosition() const {
  return std::clamp(position_, std::min(lowestPosition_, highestPosition_),
                    std::max(lowestPosition_, highestPosition_));
}

double TAbPositionControl::ValueAt(int position) const {
  if (highestPosition_ == lowestPosition_) return lowestValue_;
  return lowestValue_ + (position - lowestPosition_) * (highestValue_ - lowestValue_) /
                            static_cast<double>(highestPosition_ - lowestPosition_);
}

int TAbPositionControl::NearestPosition(double value) const {
  if (highestValue_ == lowestValue_ || !std::isfinite(value)) return lowestPosition_;
  const double offset = (value - lowestValue_) * (highestPosition_ - lowestPosition_) / (highestValue_ - lowestValue_);
  // Rounded, not truncated: PreDelay's values sit a hair above its positions' own numbers.
  const double bounded = std::clamp(offset, -1e9, 1e9);
  return lowestPosition_ + static_cast<int>(std::lround(bounded));
}

void TAbPositionControl::SetPosition(int position) { MoveTo(position, std::nullopt); }

void TAbPositionControl::SetValue(double value) {
  const int position = NearestPosition(value);
  const bool beyond = position < lowestPosition_ || position > highestPosition_;
  MoveTo(position, beyond ? std::optional<double>(value) : std::nullopt);
}

void TAbPositionControl::MoveTo(int position, std::optional<double> beyondValue) {
  if (position == position_) return;
  position_ = position;
  beyondValue_ = beyondValue;
  update();
  if (OnValueChange) OnValueChange(this);
}

void TAbPositionControl::StepTo(int position) { SetPosition(std::clamp(position, lowestPosition_, highestPosition_)); }

void TAbPositionControl::StepBy(int delta) {
  if (delta == 0) return;
  const int target = std::clamp(position_ + delta, lowestPosition_, highestPosition_);
  if ((delta > 0 && target > position_) || (delta < 0 && target < position_)) SetPosition(target);
}

void TAbPositionControl::WalkTo(int target) {
  target = std::clamp(target, lowestPosition_, highestPosition_);
  if (!InRange()) {
    if (target == DrawnPosition()) return;  // still where it is drawn: leave the stored position
    SetPosition(DrawnPosition());
  }
  while (position_ != target) SetPosition(position_ + (target > position_ ? 1 : -1));
}

bool TAbPositionControl::GuardedInput(const std::function<void()>& work) {
  bool completed = false;
  Guarded([&] {
    work();
    completed = true;
  });
  return completed;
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

void TAbPositionControl::SetShownText(const QString& text) {
  if (text == shownText_) return;
  shownText_ = text;
  update();
}

void TAbPositionControl::SetValueBoxPen(const QColor& colour) {
  valueBoxPen_ = colour;
  update();
}

void TAbPositionControl::SetUnitColour(const QColor& colour) {
  unitColour_ = colour;
  update();
}

QString TAbPositionControl::ValueText() const {
  const qsizetype point = valueFormat_.indexOf(QLatin1Char('.'));
  const int decimals = point < 0 ? 0 : static_cast<int>(valueFormat_.size() - point - 1);
  const double scale = std::pow(10.0, decimals);
  double v = std::round(Value() * scale) / scale;  // half away from zero
  if (v == 0) v = 0;                               // no "-0"
  return QString::number(v, 'f', decimals);
}

void TAbPositionControl::SetBackground(const QColor& colour) {
  background_ = colour;
  update();
}

QColor TAbPositionControl::IndicatorColour() const {
  if (!isEnabled()) return QColor(0x80, 0x80, 0x80);
  return hasFocus() ? QColor(0xFF, 0, 0) : QColor(0, 0x80, 0);
}

void TAbPositionControl::keyPressEvent(QKeyEvent* event) {
  std::function<void()> step;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: step = [this] { StepBy(1); }; break;
    case Qt::Key_Down:
    case Qt::Key_Left: step = [this] { StepBy(-1); }; break;
    case Qt::Key_PageUp: step = [this] { StepBy(changeLarge_); }; break;
    case Qt::Key_PageDown: step = [this] { StepBy(-changeLarge_); }; break;
    case Qt::Key_Home: step = [this] { StepTo(lowestPosition_); }; break;
    case Qt::Key_End: step = [this] { StepTo(highestPosition_); }; break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  Guarded(step);
}

void TAbPositionControl::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  wheelRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  event->accept();
  // One position a notch, each a step of its own so the callback runs once per position.
  Guarded([&] {
    for (int i = 0; i < std::abs(notches); ++i) StepBy(notches > 0 ? 1 : -1);
  });
}

void TAbPositionControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

void TAbPositionControl::FillBackground(QPainter& painter) const {
  if (background_.isValid()) painter.fillRect(rect(), background_);
}

void TAbPositionControl::PaintValueBox(QPainter& painter, const QRect& area) const {
  const QFontMetrics metrics(font());
  const int unitWidth = unit_.isEmpty() ? 0 : metrics.horizontalAdvance(unit_) + 2;
  const QRect box(area.left(), area.top(), area.width() - unitWidth, area.height());
  if (background_.isValid()) painter.fillRect(box, background_);
  // Lowered: the upper and left edges in shadow, the lower and right ones in the pen colour.
  painter.setPen(valueBoxPen_.darker(200));
  painter.drawLine(box.topLeft(), box.topRight());
  painter.drawLine(box.topLeft(), box.bottomLeft());
  painter.setPen(valueBoxPen_);
  painter.drawLine(box.bottomLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomRight());
  painter.setFont(font());
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  painter.drawText(box.adjusted(1, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, BoxText());
  if (unitWidth > 0) {
    painter.setPen(unitColour_);
    painter.drawText(QRect(box.right() + 2, area.top(), unitWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     unit_);
  }
}

}  // namespace corvan
