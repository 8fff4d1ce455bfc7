// Vertical slider: a trench with an 18-pixel sliding button and a tick scale, an optional value
// box at its top and an optional name at its bottom. A click in the trench moves the button there.
#pragma once

#include "TAbPositionControl.h"

namespace corvan {

class TAbVSlider : public TAbPositionControl {
  Q_OBJECT
 public:
  explicit TAbVSlider(QWidget* parent = nullptr);

  // Name drawn below the slider (the EQ sliders); empty draws none.
  void SetSliderName(const QString& name) { name_ = name; update(); }
  QString SliderName() const { return name_; }

  // Tick scale: steps, sub-steps per step, tick colour and pointer colour.
  void SetScale(int steps, int subSteps, const QColor& tickColour, const QColor& pointerColour);
  int ScaleSteps() const { return scaleSteps_; }
  int ScaleSubSteps() const { return scaleSubSteps_; }
  QColor ScaleColour() const { return scaleColour_; }
  QColor PointerColour() const { return pointerColour_; }

  // Pen of the value box's frame.
  void SetValueBoxPen(const QColor& colour) { valueBoxPen_ = colour; update(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString name_;
  int scaleSteps_ = 10;
  int scaleSubSteps_ = 2;
  QColor scaleColour_ = Qt::gray;
  QColor pointerColour_ = QColor(0x80, 0, 0);
  QColor valueBoxPen_ = Qt::gray;
};

}  // namespace corvan
