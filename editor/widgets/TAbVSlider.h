// Vertical slider: a trench with an 18-pixel sliding button and a tick scale, an optional value
// box at its top and an optional name at its bottom. A click in the trench moves the button there
// and a drag moves it on, one position at a time.
#pragma once

#include "TAbPositionControl.h"

namespace corvan {

class TAbVSlider : public TAbPositionControl {
  Q_OBJECT
 public:
  explicit TAbVSlider(QWidget* parent = nullptr);

  // Name drawn below the slider (the EQ sliders); empty draws none.
  void SetSliderName(const QString& name) {
    name_ = name;
    update();
  }
  QString SliderName() const { return name_; }
  // The strip at the bottom where the name stands, and the font and text it is drawn in: the
  // control's own font where the name fits inside the slider's width with a small margin on each
  // side, else the narrow cut, elided if even that is too wide. So neighbouring sliders' names,
  // which stand only a pixel or two apart, never run into each other.
  QRect NameRect() const;
  QFont NameFont() const;
  QString NameText() const;
  static constexpr int kNameMargin = 2;

  // Tick scale: steps, sub-steps per step, tick colour and pointer colour.
  void SetScale(int steps, int subSteps, const QColor& tickColour, const QColor& pointerColour);
  int ScaleSteps() const { return scaleSteps_; }
  int ScaleSubSteps() const { return scaleSubSteps_; }
  QColor ScaleColour() const { return scaleColour_; }
  QColor PointerColour() const { return pointerColour_; }

  // Length of the sliding button along the trench, unzoomed; ButtonSize() at the zoom.
  static constexpr int kButtonSize = 18;
  int ButtonSize() const { return Scaled(kButtonSize); }

  // Where things are drawn: the trench the button travels in, the button at the drawn position,
  // the ticks' column, and the position that a button centred at height y stands for.
  QRect TrenchRect() const;
  QRect ButtonRect() const;
  QRect ScaleRect() const;
  QRect ValueBoxRect() const override;
  int PositionAtY(double y) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Track {
    int top, bottom;              // of the trench
    int centreTop, centreBottom;  // the button's centre runs between these
    int buttonLeft, buttonWidth;
    int scaleLeft, tickLength;
  };
  Track Layout() const;
  double CentreY(const Track& track, int position) const;

  QString name_;
  int scaleSteps_ = 10;
  int scaleSubSteps_ = 2;
  QColor scaleColour_ = QColor(0x80, 0x80, 0x80);
  QColor pointerColour_ = QColor(0x80, 0, 0);
  bool dragging_ = false;
  double dragOffset_ = 0;
  // A fine drag (Shift held) goes on from where it started, at a quarter of the rate.
  bool dragFine_ = false;
  double fineStartY_ = 0;
  int fineStartPosition_ = 0;
  double lastY_ = 0;  // where the last move of the drag left the pointer
};

}  // namespace corvan
