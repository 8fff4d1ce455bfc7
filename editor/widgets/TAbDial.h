// Rotary knob: a dial whose mark sweeps 270 degrees over the position range, with an optional
// value box above it. Turned with the keyboard, the wheel or a vertical mouse drag (cross cursor).
#pragma once

#include "TAbPositionControl.h"

namespace corvan {

class TAbDial : public TAbPositionControl {
  Q_OBJECT
 public:
  explicit TAbDial(QWidget* parent = nullptr);

  // Spacing of the dial bevel (0, or 1 on the leftmost knob of a panel).
  void SetBevelSpacing(int spacing) {
    bevelSpacing_ = spacing;
    update();
  }
  int BevelSpacing() const { return bevelSpacing_; }

  // Pixels of vertical drag that turn the knob over its whole range, whatever its number of
  // positions.
  static constexpr int kDragSpan = 128;

  // Where things are drawn: the dial's square and the value box above it.
  QRect DialRect() const;
  QRect ValueBoxRect() const override;
  // Angle of the mark in degrees, clockwise from straight up: -135 at the lowest position,
  // +135 at the highest; a position beyond a limit is drawn at that limit.
  double MarkAngle() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int bevelSpacing_ = 0;
  bool dragging_ = false;
  int dragStartY_ = 0;
  int dragStartPosition_ = 0;
  bool dragFine_ = false;  // the drag's start was taken with Shift held
  double lastY_ = 0;       // where the last move of the drag left the pointer
};

}  // namespace corvan
