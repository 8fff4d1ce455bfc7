// Drawing and clicking of the colour button.
#include "TColor95Button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "Fonts.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {
// Mixes each channel linearly: amount 0 gives the first colour, 1 the second. A channel of 192
// blended 0.45 towards white becomes about 220. Alpha is not carried over, so the result is
// opaque.
QColor Blend(const QColor& from, const QColor& to, double amount) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                          float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                          float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}
}  // namespace

TColor95Button::TColor95Button(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFont(ArialFont(11));
}

bool TColor95Button::IsLight(const QColor& face) {
  // Each comparison counts as 0 or 1. Yellow (255, 255, 0) has one channel below 128 and is light;
  // pure red has two and is dark.
  const int below = (face.red() < 128) + (face.green() < 128) + (face.blue() < 128);
  return below <= 1;
}

void TColor95Button::Click() {
  // Mouse and Space both come through here, so neither can run the callback outside the guard.
  // With no callback set, a click does nothing.
  Guarded([this] {
    if (OnClick) OnClick(this);
  });
}

void TColor95Button::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // Gradient face: lighter at the top, the button's own colour at the bottom; reversed while
  // pressed, which with the sunken edge reads as pushed in.
  QLinearGradient face(0, 0, 0, r.height());
  const QColor light = Blend(colour_, Qt::white, 0.45);
  face.setColorAt(0, sunken_ ? colour_ : light);
  face.setColorAt(1, sunken_ ? light : colour_);
  p.fillRect(r, face);

  const QColor highlight = Qt::white;
  const QColor shadow(0x40, 0x40, 0x40);
  p.setPen(sunken_ ? shadow : highlight);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(sunken_ ? highlight : shadow);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());

  p.setFont(font());
  const QRect text = r.translated(sunken_ ? 1 : 0, sunken_ ? 1 : 0);
  if (isEnabled()) {
    p.setPen(CaptionColour());
    p.drawText(text, Qt::AlignCenter, caption_);
  } else {
    p.setPen(Qt::white);
    // The white copy, one pixel down and right, must be drawn first; the gray text then covers all
    // but its edge, which gives the embossed look.
    p.drawText(text.translated(1, 1), Qt::AlignCenter, caption_);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(text, Qt::AlignCenter, caption_);
  }
  if (hasFocus()) {
    p.setPen(QPen(CaptionColour(), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so -3 on the
    // far sides leaves the same two-pixel margin as 2 on the near ones.
    p.drawRect(r.adjusted(2, 2, -3, -3));
  }
}

void TColor95Button::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  pressed_ = sunken_ = true;
  update();
}

void TColor95Button::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // pressed_ stays set while the mouse is outside, so coming back with the button still held sinks
  // the face again, and letting go outside clicks nothing.
  const bool over = pressed_ && rect().contains(event->position().toPoint());
  if (over != sunken_) {
    sunken_ = over;
    update();
  }
}

void TColor95Button::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = sunken_ = false;
  update();
  // Runs last, when the flags are already cleared, so the callback finds the button raised
  // whatever it does.
  if (click) Click();
}

void TColor95Button::keyPressEvent(QKeyEvent* event) {
  // Holding Space down clicks once; the repeats go to the base class.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TColor95Button::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // A button disabled in mid-press gets no release event, so the press is dropped here;
    // otherwise it would still look pushed in when enabled again.
    pressed_ = sunken_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace corvan
