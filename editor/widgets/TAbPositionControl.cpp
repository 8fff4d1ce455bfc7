// Position model, steps and value box shared by the knob and the vertical slider.
#include "TAbPositionControl.h"

#include <algorithm>
#include <cmath>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QToolTip>
#include <QWheelEvent>
#include <utility>

#include "Fonts.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {

// The edit over the value box: Enter, Escape and leaving it are the control's to answer; the
// arrows stay in the edit rather than stepping the control under it.
class ValueEdit : public QLineEdit {
 public:
  ValueEdit(QWidget* parent, std::function<void()> enter, std::function<void()> leave)
      : QLineEdit(parent), enter_(std::move(enter)), leave_(std::move(leave)) {}

 protected:
  // The window's menu shortcuts come before what the edit would claim (Ctrl+Z, Ctrl+S, ...), as
  // they do on every control of the window; the cut key cuts, as in the window's name field.
  bool event(QEvent* event) override {
    // Qt offers a key to the focused widget in this event before it tries shortcuts, and accepting
    // it would keep the key in the edit. Ignoring it and returning true lets the menu action run.
    // Keys that match no enabled action of the window go on to QLineEdit.
    if (event->type() == QEvent::ShortcutOverride && !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cut)) {
      const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
      for (const QAction* action : window()->findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
          event->ignore();
          return true;
        }
    }
    return QLineEdit::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: enter_(); return;
      case Qt::Key_Escape: leave_(); return;
      // QLineEdit ignores keys it has no use for, such as Up and Down, and an ignored key goes on
      // to the parent control, whose keyPressEvent would step the position. Accepting it
      // afterwards stops that.
      default: QLineEdit::keyPressEvent(event); event->accept();
    }
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    // A message box of a failed send takes the focus too; the edit is gone by then.
    if (isVisible()) leave_();
  }

 private:
  std::function<void()> enter_;
  std::function<void()> leave_;
};

}  // namespace

TAbPositionControl::TAbPositionControl(QWidget* parent) : QWidget(parent) {
  // Focus by Tab and by click; without it the control would get no keys.
  setFocusPolicy(Qt::StrongFocus);
  setFont(ArialFont(11));
}

TAbPositionControl::~TAbPositionControl() {
  // The edit goes first, while the control is whole: its focus leaving on the way finds no edit.
  if (QLineEdit* edit = std::exchange(editor_, nullptr)) {
    // editor_ is already null here, so a CloseValueEditor called by the focus loss returns at its
    // first test. Left to QWidget's own clean-up of children, the edit would go only after this
    // class's members, which its callbacks use.
    edit->hide();
    delete edit;
  }
}

// The position stays as it is, even outside the new limits, and OnValueChange is not called; only
// the drawing follows. A value kept from beyond the old range is dropped once the position lies
// within the new one.
void TAbPositionControl::SetRange(int lowestPosition, int highestPosition, double lowestValue, double highestValue) {
  lowestPosition_ = lowestPosition;
  highestPosition_ = highestPosition;
  lowestValue_ = lowestValue;
  highestValue_ = highestValue;
  if (InRange()) beyondValue_.reset();
  update();
}

// Limits may come in either order, and std::clamp needs the lower one first.
int TAbPositionControl::DrawnPosition() const {
  return std::clamp(position_, std::min(lowestPosition_, highestPosition_),
                    std::max(lowestPosition_, highestPosition_));
}

// A straight line through the two ends: positions 0 to 100 over values -50 to 50 put position 25
// at -25. A position outside the limits is carried on along the same line. Equal limits would
// divide by zero, so they give the lowest value.
double TAbPositionControl::ValueAt(int position) const {
  if (highestPosition_ == lowestPosition_) return lowestValue_;
  return lowestValue_ + (position - lowestPosition_) * (highestValue_ - lowestValue_) /
                            static_cast<double>(highestPosition_ - lowestPosition_);
}

// The inverse of ValueAt. The result is not held to the limits, because SetValue tells from it
// whether the value lies beyond them. An infinite or NaN value gives the lowest position, and the
// bound on the offset keeps the rounded number within an int.
int TAbPositionControl::NearestPosition(double value) const {
  if (highestValue_ == lowestValue_ || !std::isfinite(value)) return lowestPosition_;
  const double offset = (value - lowestValue_) * (highestPosition_ - lowestPosition_) / (highestValue_ - lowestValue_);
  // Rounded, not truncated: PreDelay's values sit a hair above its positions' own numbers.
  const double bounded = std::clamp(offset, -1e9, 1e9);
  return lowestPosition_ + static_cast<int>(std::lround(bounded));
}

void TAbPositionControl::SetPosition(int position) { MoveTo(position, std::nullopt); }

// A value within the range snaps to its position, while one beyond it is also kept as given. With
// positions 0 to 10 over values 0 to 1, 0.26 becomes position 3, and 1.5 becomes position 15 with
// 1.5 kept beside it.
void TAbPositionControl::SetValue(double value) {
  const int position = NearestPosition(value);
  const bool beyond = position < lowestPosition_ || position > highestPosition_;
  MoveTo(position, beyond ? std::optional<double>(value) : std::nullopt);
}

// SetPosition and SetValue both end here. The fields are stored before the callback, so that a
// listener reads the new state. An unchanged position returns early with no callback, so a
// listener that sets the same position again does not start a loop.
void TAbPositionControl::MoveTo(int position, std::optional<double> beyondValue) {
  if (position == position_) return;
  position_ = position;
  beyondValue_ = beyondValue;
  update();
  if (OnValueChange) OnValueChange(this);
}

void TAbPositionControl::StepTo(int position) { SetPosition(std::clamp(position, lowestPosition_, highestPosition_)); }

// The direction test matters for a stored position beyond a limit. At 130 with the highest at 127,
// a step up clamps to 127, which would turn the control down, so nothing happens; a step down goes
// to 127.
void TAbPositionControl::StepBy(int delta) {
  if (delta == 0) return;
  const int target = std::clamp(position_ + delta, lowestPosition_, highestPosition_);
  if ((delta > 0 && target > position_) || (delta < 0 && target < position_)) SetPosition(target);
}

// Goes one position at a time, so that the callback runs for each one passed. From a stored 130
// with the highest at 127, a walk to 120 first goes to 127 and then down, eight callbacks in all.
// An exception from a callback leaves the control at the position reached.
void TAbPositionControl::WalkTo(int target) {
  target = std::clamp(target, lowestPosition_, highestPosition_);
  if (!InRange()) {
    if (target == DrawnPosition()) return;  // still where it is drawn: leave the stored position
    SetPosition(DrawnPosition());
  }
  while (position_ != target) SetPosition(position_ + (target > position_ ? 1 : -1));
}

// The flag is set only after the work returns, so work cut short by an exception that Guarded
// handles yields false. Callers use this to stop a gesture.
bool TAbPositionControl::GuardedInput(const std::function<void()>& work) {
  bool completed = false;
  Guarded([&] {
    work();
    completed = true;
  });
  return completed;
}

void TAbPositionControl::SetShowValue(bool show) {
  showValue_ = show;
  update();
}

void TAbPositionControl::SetValueFormat(const QString& format) {
  valueFormat_ = format;
  update();
}

void TAbPositionControl::SetUnit(const QString& unit) {
  unit_ = unit;
  update();
}

void TAbPositionControl::SetShownText(const QString& text) {
  if (text == shownText_) return;
  shownText_ = text;
  update();
}

void TAbPositionControl::SetValueBoxPen(const QColor& colour) {
  valueBoxPen_ = colour;
  update();
}

void TAbPositionControl::SetUnitColour(const QColor& colour) {
  unitColour_ = colour;
  update();
}

// The format only tells the number of decimals, counted after its point: "0.00" gives two, "0"
// none. With none, 2.5 shows as 3.
QString TAbPositionControl::ValueText() const {
  const qsizetype point = valueFormat_.indexOf(QLatin1Char('.'));
  const int decimals = point < 0 ? 0 : static_cast<int>(valueFormat_.size() - point - 1);
  const double scale = std::pow(10.0, decimals);
  double v = std::round(Value() * scale) / scale;  // half away from zero
  if (v == 0) v = 0;                               // no "-0"
  return QString::number(v, 'f', decimals);
}

void TAbPositionControl::SetBackground(const QColor& colour) {
  background_ = colour;
  update();
}

QColor TAbPositionControl::IndicatorColour() const {
  if (!isEnabled()) return QColor(0x80, 0x80, 0x80);
  return hasFocus() ? QColor(0xFF, 0, 0) : QColor(0, 0x80, 0);
}

void TAbPositionControl::keyPressEvent(QKeyEvent* event) {
  if (showValue_ && event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
    event->accept();
    OpenValueEditor();
    return;
  }
  // A number typed on the focused control starts its edit with that character.
  const QString typed = event->text();
  const QString point = QLocale().decimalPoint();
  // Shift is let through, since some keyboard layouts need it for digits; Ctrl and Alt are not, so
  // their shortcuts do not open the edit. The size test comes before front(), which needs a
  // character.
  if (showValue_ && typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      (typed.front().isDigit() || typed == QLatin1String("-") || typed == QLatin1String(".") || typed == point)) {
    event->accept();
    OpenValueEditor(typed);
    return;
  }
  // The switch only chooses the step, so one accept and one Guarded call serve all the keys. Other
  // keys go to QWidget, which ignores them and so passes them to the parent.
  std::function<void()> step;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: step = [this] { StepBy(1); }; break;
    case Qt::Key_Down:
    case Qt::Key_Left: step = [this] { StepBy(-1); }; break;
    case Qt::Key_PageUp: step = [this] { StepBy(changeLarge_); }; break;
    case Qt::Key_PageDown: step = [this] { StepBy(-changeLarge_); }; break;
    case Qt::Key_Home: step = [this] { StepTo(lowestPosition_); }; break;
    case Qt::Key_End: step = [this] { StepTo(highestPosition_); }; break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  Guarded(step);
}

void TAbPositionControl::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A notch is 120 units, and finer wheels send less at a time. The remainder is carried over:
  // three events of 50 make 150, which is one step with 30 left. Division truncates towards zero,
  // so turning down works alike. Sideways movement counts only when there is no vertical one.
  wheelRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  event->accept();
  // One position a notch, each a step of its own so the callback runs once per position.
  Guarded([&] {
    for (int i = 0; i < std::abs(notches); ++i) StepBy(notches > 0 ? 1 : -1);
  });
}

void TAbPositionControl::changeEvent(QEvent* event) {
  // IndicatorColour depends on the enabled state, so the mark has to be painted again.
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

void TAbPositionControl::SetZoom(double zoom) {
  zoom_ = zoom;
  update();
}

int TAbPositionControl::Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * zoom_)); }

bool TAbPositionControl::Editing() const { return editor_ && editor_->isVisible(); }

// Fine dragging is a quarter of the rate and at most one position a pixel: 8 becomes 1, and 1
// becomes 0.25.
double TAbPositionControl::DragRate(double positionsPerPixel, bool fine) {
  return fine ? std::min(positionsPerPixel / 4, 1.0) : positionsPerPixel;
}

// A double click replaces the second press, so it starts no drag. Nothing happens when no
// DefaultValue is set or when it has no value to give.
void TAbPositionControl::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !DefaultValue) return;
  // On the value box the first click opened the edit, which takes the second.
  const std::optional<double> value = DefaultValue();
  if (!value) return;
  GuardedInput([&] { SetValue(*value); });
}

void TAbPositionControl::NotePress(QMouseEvent* event) {
  pressOnBox_ = event->button() == Qt::LeftButton && ValueBoxRect().contains(event->position().toPoint());
}

// Opens the edit only if both press and release were on the box. The flag is cleared either way,
// so a later release cannot reuse an old press.
void TAbPositionControl::NoteRelease(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool open = pressOnBox_ && ValueBoxRect().contains(event->position().toPoint());
  pressOnBox_ = false;
  if (open) OpenValueEditor();
}

// Uses the decimals of ValueText and puts the smaller value first even when the range runs
// backwards, as in "0 to 100 %". A value that would round to zero is set to 0 so that no minus
// sign shows.
QString TAbPositionControl::RangeText() const {
  const qsizetype point = valueFormat_.indexOf(QLatin1Char('.'));
  const int decimals = point < 0 ? 0 : static_cast<int>(valueFormat_.size() - point - 1);
  const auto shown = [&](double v) {
    if (std::round(v * std::pow(10.0, decimals)) == 0) v = 0;
    return QString::number(v, 'f', decimals);
  };
  QString text = shown(std::min(lowestValue_, highestValue_)) + QStringLiteral(" to ") +
                 shown(std::max(lowestValue_, highestValue_));
  if (!unit_.isEmpty()) text += QLatin1Char(' ') + unit_;
  return text;
}

// The unit may be typed too: with the unit "%", "50 %" reads as 50. The user's locale is tried
// first and the C locale second, so a point still works where the decimal sign is a comma.
// Infinity and NaN are refused.
std::optional<double> TAbPositionControl::ParseTyped(const QString& text) const {
  QString number = text.trimmed();
  if (!unit_.isEmpty() && number.endsWith(unit_, Qt::CaseInsensitive)) number.chop(unit_.size());
  number = number.trimmed();
  bool ok = false;
  double value = QLocale().toDouble(number, &ok);
  if (!ok) value = QLocale::c().toDouble(number, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

void TAbPositionControl::OpenValueEditor(const QString& typed) {
  if (!showValue_ || !isEnabled()) return;
  // Made at the first opening and reused after that. Font, place and texts are set each time,
  // because zoom, range and unit may have changed since.
  if (!editor_) {
    editor_ = new ValueEdit(
        this, [this] { CommitTyped(); }, [this] { CloseValueEditor(); });
    editor_->setObjectName(QStringLiteral("ValueEditor"));
    editor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor_->setFrame(false);
    editor_->setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFFFD7; color: black; padding: 0; }"));
  }
  editProblem_.clear();
  editor_->setFont(font());
  editor_->setGeometry(ValueBoxRect());
  editor_->setToolTip(QStringLiteral("Type a value from %1; Enter sets it, Escape leaves it").arg(RangeText()));
  editor_->setText(typed.isEmpty() ? ValueText() : typed);
  // The current value is selected whole, so that typing replaces it; a character that opened the
  // edit is kept, with the cursor after it for the rest of the number.
  if (typed.isEmpty())
    editor_->selectAll();
  else
    editor_->end(false);
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
}

bool TAbPositionControl::CommitTyped() {
  const QString text = editor_->text();
  const std::optional<double> value = ParseTyped(text);
  const double lowest = std::min(lowestValue_, highestValue_);
  const double highest = std::max(lowestValue_, highestValue_);
  // A hair's room for the ranges whose ends sit a hair off their shown numbers (0.0001).
  const double slack = 1e-3;
  // With a highest value of 100, 100.0005 passes and is later clamped to 100, while 100.01 is
  // refused. A refused text leaves the edit open and selected for another try, and the position
  // untouched.
  if (!value || *value < lowest - slack || *value > highest + slack) {
    editProblem_ = value ? QStringLiteral("%1 is out of range: %2.").arg(text.trimmed(), RangeText())
                         : QStringLiteral("\"%1\" is no number: type one from %2.").arg(text.trimmed(), RangeText());
    editor_->selectAll();
    QToolTip::showText(editor_->mapToGlobal(QPoint(0, editor_->height())), editProblem_, editor_);
    return false;
  }
  editProblem_.clear();
  // Closed before the position changes, so that an error message raised by the change finds no
  // open edit that would react to losing the focus.
  CloseValueEditor();
  setFocus(Qt::OtherFocusReason);
  // Set only while the change and its callback run; the guard clears it on each way out.
  typedChange_ = true;
  const auto done = qScopeGuard([this] { typedChange_ = false; });
  // Straight to the nearest position: one change, one callback.
  return GuardedInput([&] { StepTo(NearestPosition(std::clamp(*value, lowest, highest))); });
}

void TAbPositionControl::CloseValueEditor() {
  // Also reached when the edit loses focus, so a call with no open edit has to do nothing.
  if (!editor_ || !editor_->isVisible()) return;
  QToolTip::hideText();
  editor_->hide();
  // Takes the focus back only if the edit still has it; when the user has gone to another widget,
  // the focus stays there.
  if (editor_->hasFocus()) setFocus(Qt::OtherFocusReason);
  update();
}

void TAbPositionControl::FillBackground(QPainter& painter) const {
  if (background_.isValid()) painter.fillRect(rect(), background_);
}

void TAbPositionControl::PaintValueBox(QPainter& painter, const QRect& area) const {
  const QFontMetrics metrics(font());
  // The unit stands to the right of the box and narrows it. In an area 40 wide, a unit 8 wide
  // takes 10: the box covers 0 to 29 and the unit starts at 31, one blank pixel after the edge.
  const int unitWidth = unit_.isEmpty() ? 0 : metrics.horizontalAdvance(unit_) + 2;
  const QRect box(area.left(), area.top(), area.width() - unitWidth, area.height());
  if (background_.isValid()) painter.fillRect(box, background_);
  // Lowered: the upper and left edges in shadow, the lower and right ones in the pen colour.
  painter.setPen(valueBoxPen_.darker(200));
  painter.drawLine(box.topLeft(), box.topRight());
  painter.drawLine(box.topLeft(), box.bottomLeft());
  painter.setPen(valueBoxPen_);
  painter.drawLine(box.bottomLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomRight());
  painter.setFont(font());
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  painter.drawText(box.adjusted(1, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, BoxText());
  if (unitWidth > 0) {
    painter.setPen(unitColour_);
    painter.drawText(QRect(box.right() + 2, area.top(), unitWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     unit_);
  }
}

}  // namespace corvan
