// Rotary knob: a dial whose mark sweeps 270 degrees over the position range, with an optional
// value box above it. Turned with the keyboard, the wheel or the mouse (cross cursor).
#pragma once

#include "TAbPositionControl.h"

namespace corvan {

class TAbDial : public TAbPositionControl {
  Q_OBJECT
 public:
  explicit TAbDial(QWidget* parent = nullptr);

  // Spacing of the dial bevel (0, or 1 on the leftmost knob of a panel).
  void SetBevelSpacing(int spacing) { bevelSpacing_ = spacing; update(); }
  int BevelSpacing() const { return bevelSpacing_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int bevelSpacing_ = 0;
};

}  // namespace corvan
