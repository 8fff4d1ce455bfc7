// Up-down arrows that drive a read-only buddy edit: a position between two limits, no wrap,
// arrow keys ignored (+ and - step it from the keyboard), no thousands separator. A click on an arrow runs OnClick
// under the error guard when it moves the position; setting the position from code runs nothing.
#pragma once

#include <functional>
#include <QLineEdit>
#include <QWidget>

namespace corvan {

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* edit);
  QLineEdit* Buddy() const { return buddy_; }

  void SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
  }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }

  int Position() const { return position_; }
  // Sets the position and the buddy's text; runs no handler. Kept as given, never clamped.
  void SetPosition(int position);

  // A user click on the upper (true) or lower arrow: one step, inside the limits. From a
  // position beyond a limit the arrow towards the range goes to that limit and the other one
  // does nothing.
  void ClickArrow(bool up);

  std::function<void(TUpDown* sender)> OnClick;

  QSize sizeHint() const override { return {15, 19}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Arrow { None, Up, Down };
  QLineEdit* buddy_ = nullptr;
  int minimum_ = 0;
  int maximum_ = 8;
  int position_ = 0;
  Arrow pressed_ = Arrow::None;
};

}  // namespace corvan
