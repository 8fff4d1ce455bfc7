// Drawing and mouse turning of the knob.
#include "TAbDial.h"

#include <cmath>
#include <numbers>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

namespace corvan {

namespace {
constexpr int kBoxSpacing = 4;  // between the value box and the dial
constexpr int kBevelWidth = 4;
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kGray(0x80, 0x80, 0x80);
}  // namespace

TAbDial::TAbDial(QWidget* parent) : TAbPositionControl(parent) {
  setCursor(Qt::CrossCursor);
  SetValueBoxPen(kSilver);
}

QSize TAbDial::sizeHint() const { return ShowValue() ? QSize(33, 57) : QSize(33, 36); }

// The largest square that fits, centred across the width and resting on the bottom edge. At 33 by
// 57 it starts at y = 24, which leaves the strip above for the value box.
QRect TAbDial::DialRect() const {
  const int side = std::max(0, std::min(width(), height()));
  return {(width() - side) / 2, height() - side, side, side};
}

// Takes what the dial leaves above it, less the scaled gap: 24 - 4 = 20 pixels high at 33 by 57
// and zoom 1. Empty when no value is shown, so no press can count as one on the box.
QRect TAbDial::ValueBoxRect() const {
  if (!ShowValue()) return {};
  return {0, 0, width(), std::max(0, DialRect().top() - Scaled(kBoxSpacing))};
}

// DrawnPosition keeps the fraction between 0 and 1 even for a stored position beyond a limit. With
// positions 0 to 127, position 64 gives -135 + 270 * 64 / 127, about 1 degree. A range of one
// position has no span to divide by and is drawn at -135.
double TAbDial::MarkAngle() const {
  const int span = HighestPosition() - LowestPosition();
  const double fraction = span == 0 ? 0.0 : double(DrawnPosition() - LowestPosition()) / span;
  return -135.0 + 270.0 * fraction;
}

void TAbDial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FillBackground(p);
  if (ShowValue()) PaintValueBox(p, ValueBoxRect());

  p.setRenderHint(QPainter::Antialiasing);
  const QRectF dial = QRectF(DialRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(kGray, Zoom()));
  p.setBrush(kSilver);
  p.drawEllipse(dial);

  const double spacing = bevelSpacing_ * Zoom();
  const double inset = kBevelWidth * Zoom() + spacing;
  const QRectF face = dial.adjusted(inset, inset, -inset, -inset);
  // A disc larger than the face by the spacing; the face painted over it leaves only a thin ring
  // to see.
  if (bevelSpacing_ > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(background_.isValid() ? background_ : kGray);
    p.drawEllipse(face.adjusted(-spacing, -spacing, spacing, spacing));
  }
  QRadialGradient shade(face.center() - QPointF(face.width() / 5, face.height() / 5), face.width() * 0.75);
  shade.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
  shade.setColorAt(1, QColor(0xA8, 0xA8, 0xA8));
  p.setPen(QPen(kGray, Zoom()));
  p.setBrush(shade);
  p.drawEllipse(face);

  const double radians = MarkAngle() * std::numbers::pi / 180.0;
  // The angle runs clockwise from straight up while y grows downwards, hence sine for x and minus
  // cosine for y: -135 degrees points to the lower left.
  const QPointF direction(std::sin(radians), -std::cos(radians));
  const QPointF centre = face.center();
  const double radius = face.width() / 2;
  p.setPen(QPen(IndicatorColour(), 3 * Zoom(), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + direction * (radius * 0.2), centre + direction * (radius - 2));
}

void TAbDial::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  NotePress(event);
  dragging_ = true;
  // The drag is measured from this start, not from move to move, so that rounding does not add up
  // over many small moves.
  dragStartY_ = qRound(event->position().y());
  dragStartPosition_ = DrawnPosition();
  dragFine_ = event->modifiers() & Qt::ShiftModifier;
  lastY_ = event->position().y();
}

void TAbDial::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  // Shift pressed or let go during the drag goes on from where the knob stands, at the new rate.
  const bool fine = event->modifiers() & Qt::ShiftModifier;
  if (fine != dragFine_) {
    dragFine_ = fine;
    // The new start is where the previous move left the pointer. Keeping the old one would apply
    // the new rate to the whole distance so far, and the knob would jump.
    dragStartY_ = qRound(lastY_);
    dragStartPosition_ = DrawnPosition();
  }
  lastY_ = event->position().y();
  const int span = HighestPosition() - LowestPosition();
  const double pixels = dragStartY_ - event->position().y();  // upwards raises
  // With a span of 127, 64 pixels upwards make 63.5, rounded to 64 positions; with Shift, a
  // quarter of that, 16.
  const int target = dragStartPosition_ + int(std::lround(pixels * DragRate(double(span) / kDragSpan, fine)));
  const int before = Position();
  // An error ends the drag: the rest of the gesture would only repeat the report.
  if (!GuardedInput([&] { WalkTo(target); })) dragging_ = false;
  if (Position() != before) ForgetPress();  // a turn, not a click on the value box
}

void TAbDial::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  NoteRelease(event);
}

}  // namespace corvan
