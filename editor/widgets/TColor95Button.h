// Coloured push button with a gradient face. Its state is nothing but its caption and face
// colour; the caption is drawn black on a light face and white on a dark one, embossed when
// disabled. A click (mouse, or Space with the focus) runs OnClick under the error guard.
#pragma once

#include <functional>
#include <QColor>
#include <QString>
#include <QWidget>

namespace corvan {

class TColor95Button : public QWidget {
  Q_OBJECT
 public:
  explicit TColor95Button(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption) {
    caption_ = caption;
    update();
  }
  QColor Color() const { return colour_; }
  void SetColor(const QColor& colour) {
    colour_ = colour;
    update();
  }

  // Light when at most one of red, green and blue is below 128.
  static bool IsLight(const QColor& face);
  QColor CaptionColour() const { return IsLight(colour_) ? Qt::black : Qt::white; }

  // Runs directly; setting caption or colour from code runs nothing.
  std::function<void(TColor95Button* sender)> OnClick;

  // What a click does: OnClick under the error guard.
  void Click();

  QSize sizeHint() const override { return {41, 21}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString caption_;
  QColor colour_ = QColor(0xC0, 0xC0, 0xC0);
  bool pressed_ = false;  // the left button went down on this button
  bool sunken_ = false;   // ... and the mouse is over it
};

}  // namespace corvan
