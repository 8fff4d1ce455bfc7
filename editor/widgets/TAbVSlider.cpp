// Drawing and mouse handling of the vertical slider.
#include "TAbVSlider.h"

#include <algorithm>
#include <cmath>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "Fonts.h"

namespace corvan {

namespace {
// These measures are unzoomed pixels, so each use goes through Scaled(). Layout() leaves the value
// box two pixels more than its height and the name one pixel more, which keeps the trench clear of
// both.
constexpr int kValueBoxHeight = 16;
constexpr int kNameHeight = 14;
constexpr int kTrenchWidth = 4;
const QColor kSilver(0xC0, 0xC0, 0xC0);
}  // namespace

TAbVSlider::TAbVSlider(QWidget* parent) : TAbPositionControl(parent) {
  SetValueBoxPen(QColor(0x80, 0x80, 0x80));
  SetUnit(QString());
}

// The scale is only painted: its steps are not tied to positions, and the button does not snap to
// the ticks. Counts below 1 are stored as given and drawn as 1.
void TAbVSlider::SetScale(int steps, int subSteps, const QColor& tickColour, const QColor& pointerColour) {
  scaleSteps_ = steps;
  scaleSubSteps_ = subSteps;
  scaleColour_ = tickColour;
  pointerColour_ = pointerColour;
  update();
}

QSize TAbVSlider::sizeHint() const { return {42, 100}; }

// Worked out afresh on each call from the size, zoom, name and value box, so nothing has to be
// refreshed when one of them changes. At 42 by 100, zoom 1, with a value box and no name, the
// trench runs from 18 to 98 and the button's centre from 27 to 89, a travel of 62 pixels.
TAbVSlider::Track TAbVSlider::Layout() const {
  Track t{};
  t.top = ShowValue() ? Scaled(kValueBoxHeight + 2) : Scaled(2);
  t.bottom = height() - (name_.isEmpty() ? Scaled(2) : Scaled(kNameHeight + 1));
  t.centreTop = t.top + ButtonSize() / 2;
  // In a control too short for the button the travel becomes 0 rather than negative; the code that
  // divides by it tests for that.
  t.centreBottom = std::max(t.centreTop, t.bottom - ButtonSize() / 2);
  const bool wide = width() >= Scaled(30);
  // A narrow slider gives the button what the gap and short ticks leave: at width 20 the button
  // takes 13, the gap 2 and the tick column with its extra pixel 5.
  t.buttonWidth = wide ? Scaled(14) : std::max(Scaled(4), width() - Scaled(7));
  t.tickLength = wide ? Scaled(6) : Scaled(4);
  const int group = t.buttonWidth + Scaled(2) + t.tickLength;
  t.buttonLeft = std::max(0, (width() - group) / 2);
  t.scaleLeft = t.buttonLeft + t.buttonWidth + Scaled(2);
  return t;
}

// The lowest position lies at the bottom. The division is by the signed span, so limits given in
// reverse also work: from 10 to 0, position 10 gives 0 / -10, the bottom, and position 0 gives -10
// / -10, the top. std::clamp needs its bounds in order, hence the min and max.
double TAbVSlider::CentreY(const Track& t, int position) const {
  const int span = HighestPosition() - LowestPosition();
  const double fraction = span == 0 ? 0.0
                                    : double(std::clamp(position, std::min(LowestPosition(), HighestPosition()),
                                                        std::max(LowestPosition(), HighestPosition())) -
                                             LowestPosition()) /
                                          span;
  return t.centreBottom - fraction * (t.centreBottom - t.centreTop);
}

// The inverse of CentreY(), rounded to a whole position. With centres from 27 to 89 and limits 0
// to 100, y = 58 gives 31 / 62 and so position 50; a y beyond either end gives that end's limit.
int TAbVSlider::PositionAtY(double y) const {
  const Track t = Layout();
  const int span = HighestPosition() - LowestPosition();
  const int length = t.centreBottom - t.centreTop;
  if (length == 0 || span == 0) return LowestPosition();
  const double fraction = std::clamp((t.centreBottom - y) / length, 0.0, 1.0);
  return LowestPosition() + int(std::lround(fraction * span));
}

QRect TAbVSlider::NameRect() const {
  if (name_.isEmpty()) return {};
  return {0, height() - Scaled(kNameHeight), width(), Scaled(kNameHeight)};
}

QFont TAbVSlider::NameFont() const {
  const int room = width() - 2 * kNameMargin;
  if (QFontMetrics(font()).horizontalAdvance(name_) <= room) return font();
  // QFontInfo reports the pixel size in use even where the font was set in points, for which
  // QFont::pixelSize() would return -1.
  return NarrowFont(QFontInfo(font()).pixelSize());
}

QString TAbVSlider::NameText() const {
  return QFontMetrics(NameFont()).elidedText(name_, Qt::ElideRight, width() - 2 * kNameMargin);
}

QRect TAbVSlider::TrenchRect() const {
  const Track t = Layout();
  const int centre = t.buttonLeft + t.buttonWidth / 2;
  return {centre - Scaled(kTrenchWidth) / 2, t.top, Scaled(kTrenchWidth), t.bottom - t.top};
}

QRect TAbVSlider::ButtonRect() const {
  const Track t = Layout();
  // The centre is rounded before half the button is taken off, just as paintEvent() rounds the
  // pointer's row, so the button and its pointer stay on the same row.
  const int top = int(std::lround(CentreY(t, DrawnPosition()))) - ButtonSize() / 2;
  return {t.buttonLeft, top, t.buttonWidth, ButtonSize()};
}

QRect TAbVSlider::ScaleRect() const {
  const Track t = Layout();
  return {t.scaleLeft, t.centreTop, t.tickLength + 1, t.centreBottom - t.centreTop + 1};
}

QRect TAbVSlider::ValueBoxRect() const { return ShowValue() ? QRect(0, 0, width(), Scaled(kValueBoxHeight)) : QRect(); }

void TAbVSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FillBackground(p);
  const Track t = Layout();
  if (ShowValue()) PaintValueBox(p, ValueBoxRect());
  if (!name_.isEmpty()) {
    p.setFont(NameFont());
    p.setPen(kSilver);
    p.drawText(NameRect().adjusted(kNameMargin, 0, -kNameMargin, 0), Qt::AlignHCenter | Qt::AlignVCenter, NameText());
  }

  // Trench, lowered.
  const QRect trench = TrenchRect();
  p.fillRect(trench, kSilver);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawLine(trench.topLeft(), trench.bottomLeft());
  p.drawLine(trench.topLeft(), trench.topRight());

  // Tick scale: steps + 1 long ticks, sub-steps - 1 short ones between each pair; no line.
  p.setPen(scaleColour_);
  const int steps = std::max(1, scaleSteps_);
  const int subSteps = std::max(1, scaleSubSteps_);
  for (int i = 0; i <= steps * subSteps; ++i) {
    // Each row is computed from the bottom end and rounded by itself, so rounding errors do not
    // add up along the scale. With 10 steps of 2 sub-steps over 62 pixels the ticks stand 3.1
    // apart, even ones long and odd ones half as long.
    const double y = t.centreBottom - double(i) * (t.centreBottom - t.centreTop) / (steps * subSteps);
    const int length = i % subSteps == 0 ? t.tickLength : t.tickLength / 2;
    const int row = int(std::lround(y));
    p.drawLine(t.scaleLeft, row, t.scaleLeft + length - 1, row);
  }
  // The pointer marks the button's place on the scale.
  const int pointerRow = int(std::lround(CentreY(t, DrawnPosition())));
  p.fillRect(QRect(t.scaleLeft, pointerRow - 1, t.tickLength + 1, 3), pointerColour_);

  // Sliding button, raised, with a groove across its middle.
  const QRect button = ButtonRect();
  p.fillRect(button, IndicatorColour());
  p.setPen(IndicatorColour().lighter(160));
  p.drawLine(button.topLeft(), button.topRight());
  p.drawLine(button.topLeft(), button.bottomLeft());
  // The dark edges come after the light ones and so take the two corners they share.
  p.setPen(QColor(0x20, 0x20, 0x20));
  p.drawLine(button.bottomLeft(), button.bottomRight());
  p.drawLine(button.topRight(), button.bottomRight());
  const int middle = button.top() + ButtonSize() / 2;
  p.drawLine(button.left() + 2, middle, button.right() - 2, middle);
}

void TAbVSlider::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  NotePress(event);
  const Track t = Layout();
  const double y = event->position().y();
  const QRect button = ButtonRect();
  // Recorded at the press, so that a drag begun with Shift held does not count as a change of mode
  // on its first move.
  dragFine_ = event->modifiers() & Qt::ShiftModifier;
  lastY_ = y;
  fineStartY_ = y;
  fineStartPosition_ = DrawnPosition();
  // Only the height is compared, so a press beside the button, on the ticks for instance, takes
  // hold of it too.
  if (y >= button.top() && y <= button.bottom()) {
    dragging_ = true;
    // How far from the button's centre it was grabbed. Moves subtract this, so the button does not
    // jump to centre itself under the pointer.
    dragOffset_ = y - (button.top() + ButtonSize() / 2.0);
    return;
  }
  if (y < t.top || y > t.bottom) return;  // on the value box or the name
  // A click in the trench jumps there: one change, then the drag goes on from it.
  dragging_ = GuardedInput([&] { StepTo(PositionAtY(y)); });
  dragOffset_ = 0;
  // Read again because StepTo() may have moved the button since the value above was taken.
  fineStartPosition_ = DrawnPosition();
}

void TAbVSlider::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const Track t = Layout();
  const double y = event->position().y();
  const bool fine = event->modifiers() & Qt::ShiftModifier;
  if (fine != dragFine_) {
    // From where the button stands, so that neither pressing nor letting go of Shift jumps.
    dragFine_ = fine;
    // The new stretch starts at the previous pointer height, not the present one, so this move's
    // own travel already counts at the new rate.
    fineStartY_ = lastY_;
    fineStartPosition_ = DrawnPosition();
    // A fine drag leaves the button behind the pointer. With the pointer at 50 and the button's
    // centre at 80 the offset is -30, and a normal drag then goes on from 80.
    dragOffset_ = lastY_ - CentreY(t, DrawnPosition());
  }
  lastY_ = y;
  int target = 0;
  if (fine) {
    const int length = t.centreBottom - t.centreTop;
    const double perPixel = length > 0 ? double(HighestPosition() - LowestPosition()) / length : 0.0;
    // Measured from the start of the fine stretch, not from the last move, so fractions of a
    // position are not lost. With 100 positions over 62 pixels a quarter of the rate is about 0.4
    // per pixel, and 10 pixels up give 4 positions. WalkTo() keeps the target inside the limits.
    target = fineStartPosition_ + int(std::lround((fineStartY_ - y) * DragRate(perPixel, true)));
  } else {
    target = PositionAtY(y - dragOffset_);
  }
  if (!GuardedInput([&] { WalkTo(target); })) dragging_ = false;
}

void TAbVSlider::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  NoteRelease(event);
}

}  // namespace corvan
