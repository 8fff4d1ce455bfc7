#include "TAbVSlider.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvan {

TAbVSlider::TAbVSlider(QWidget* parent) : TAbPositionControl(parent) {}

void TAbVSlider::SetScale(int steps, int subSteps, const QColor& tickColour, const QColor& pointerColour) {
  scaleSteps_ = steps;
  scaleSubSteps_ = subSteps;
  scaleColour_ = tickColour;
  pointerColour_ = pointerColour;
  update();
}

QSize TAbVSlider::sizeHint() const { return {42, 100}; }

void TAbVSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Background());
}

void TAbVSlider::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TAbVSlider::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TAbVSlider::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvan
