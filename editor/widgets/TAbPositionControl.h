// Common model of the knob and the vertical slider: a whole-number position between two limits
// and a value mapped linearly from it. Setting the value from code moves to the nearest position
// and runs OnValueChange when, and only when, the position changes (also while disabled).
#pragma once

#include <functional>
#include <optional>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLineEdit;
class QMouseEvent;
class QPainter;

namespace corvan {

class TAbPositionControl : public QWidget {
  Q_OBJECT
 public:
  explicit TAbPositionControl(QWidget* parent = nullptr);
  ~TAbPositionControl() override;

  // Position limits and the value range mapped onto them. The position is kept as it is.
  void SetRange(int lowestPosition, int highestPosition, double lowestValue, double highestValue);
  int LowestPosition() const { return lowestPosition_; }
  int HighestPosition() const { return highestPosition_; }
  double LowestValue() const { return lowestValue_; }
  double HighestValue() const { return highestValue_; }

  // A position beyond the limits (set by a refresh from a malformed or note-valued patch) is kept
  // as it is, never clamped; the control draws it at the nearer end (DrawnPosition).
  int Position() const { return position_; }
  void SetPosition(int position);
  int DrawnPosition() const;
  bool InRange() const { return position_ >= lowestPosition_ && position_ <= highestPosition_; }

  double Value() const { return beyondValue_ ? *beyondValue_ : ValueAt(position_); }
  double ValueAt(int position) const;
  // Moves to the nearest position, rounded (std::lround). Where that position lies beyond the
  // limits, the control's value is the value set, not the mapping's: a refresh that puts a
  // device value outside the scale must send that same value back, and a range whose values
  // stand a hair below its positions (PreDelay) would otherwise send one less.
  void SetValue(double value);
  int NearestPosition(double value) const;

  // Page Up / Page Down step; 10 unless the control says otherwise.
  int ChangeLarge() const { return changeLarge_; }
  void SetChangeLarge(int step) { changeLarge_ = step; }

  // The value box: shown or not, its format ("##0" or "#0.0") and unit ("dB", "%", or none).
  void SetShowValue(bool show);
  bool ShowValue() const { return showValue_; }
  void SetValueFormat(const QString& format);
  QString ValueFormat() const { return valueFormat_; }
  void SetUnit(const QString& unit);
  QString Unit() const { return unit_; }
  // The value, formatted as the box shows it.
  QString ValueText() const;
  // A text the value box shows in place of the value, the position and value staying as they
  // are (a value the control's scale has no place for); empty: the value again.
  void SetShownText(const QString& text);
  QString ShownText() const { return shownText_; }
  // What the value box shows: the shown text where one is set, else ValueText().
  QString BoxText() const { return shownText_.isEmpty() ? ValueText() : shownText_; }
  // Pen of the value box's frame (clSilver on knobs, clGray on sliders) and colour of the unit.
  void SetValueBoxPen(const QColor& colour);
  QColor ValueBoxPen() const { return valueBoxPen_; }
  void SetUnitColour(const QColor& colour);
  QColor UnitColour() const { return unitColour_; }

  // Panel colour behind the control; while none is set the panel shows through.
  void SetBackground(const QColor& colour);
  QColor Background() const { return background_; }

  // The window's zoom: the control's own pixel measures (spacings, bevels, the slider's button)
  // grow with it, as its size and font do, which the window sets.
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // A measure of the unzoomed control at the zoom.
  int Scaled(int pixels) const;

  // Colour of the mark (knob) or sliding button (slider): red with focus, green without, gray
  // when disabled.
  QColor IndicatorColour() const;

  // Runs directly, never through a Qt signal, so an error it raises reaches the caller.
  std::function<void(TAbPositionControl* sender)> OnValueChange;

  // A typed value. A click on the value box, F2, or a digit, sign or decimal point typed while
  // the control has the focus opens an edit over the box. Enter moves to the position nearest
  // the typed value, one change as a step makes it; a value outside the range, or no number, is
  // refused with the range and changes nothing; Escape, or leaving the edit, restores the box.
  void OpenValueEditor(const QString& typed = QString());
  QLineEdit* ValueEditor() const { return editor_; }
  bool Editing() const;
  // Why the last Enter was refused ("150 is out of range: 0 to 100."); empty once accepted.
  QString EditProblem() const { return editProblem_; }
  // The range as the box shows its ends: "0 to 100", "-20 to 20 dB", "0.0 to 40.0".
  QString RangeText() const;
  // A typed text as a value: the locale's decimal separator or a point, a unit after it or not.
  std::optional<double> ParseTyped(const QString& text) const;
  // True while the change OnValueChange reports is a typed value: a step of its own.
  bool TypedChange() const { return typedChange_; }

  // The value a double-click sets (the parameter's device default); none: it does nothing.
  std::function<std::optional<double>()> DefaultValue;

  // How many positions a pixel of mouse drag moves: with Shift a quarter as many, and never more
  // than one, so that a fine drag can stop on every position (the tempo slider's every BPM).
  static double DragRate(double positionsPerPixel, bool fine);

 protected:
  // Keyboard and wheel steps as the user makes them; they run under the error guard.
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  // The value box's place, empty where the control shows none.
  virtual QRect ValueBoxRect() const { return {}; }
  // A press and release on the value box without a change between them opens the edit.
  void NotePress(QMouseEvent* event);
  void NoteRelease(QMouseEvent* event);
  void ForgetPress() { pressOnBox_ = false; }

  // Moves to a new position (and the value kept there, if any); the callback runs only when the
  // position changes.
  void MoveTo(int position, std::optional<double> beyondValue);
  // Moves to position p as a user step: kept inside the limits, callback only when it changes.
  void StepTo(int position);
  // A relative step (arrow, page, wheel notch): the target is kept inside the limits, and a step
  // never moves against its own direction, so from beyond a limit a step towards the range lands
  // on the nearer limit and a step away from it does nothing.
  void StepBy(int delta);
  // Walks to the target (kept inside the limits) one position at a time, a callback for each
  // position crossed, as a drag does. From beyond a limit the first stop is the nearer limit.
  void WalkTo(int target);

  // Runs a piece of user input under the guard; false when it ended in an error.
  static bool GuardedInput(const std::function<void()>& work);

  // The lowered value box with the value right-aligned and the unit to its right.
  void PaintValueBox(QPainter& painter, const QRect& area) const;
  void FillBackground(QPainter& painter) const;

  int lowestPosition_ = 0;
  int highestPosition_ = 100;
  double lowestValue_ = 0;
  double highestValue_ = 100;
  int position_ = 0;
  std::optional<double> beyondValue_;  // the value set from code at a position beyond the limits
  int changeLarge_ = 10;
  bool showValue_ = true;
  QString valueFormat_ = QStringLiteral("##0");
  QString unit_;
  QString shownText_;
  QColor valueBoxPen_ = QColor(0xC0, 0xC0, 0xC0);
  QColor unitColour_ = Qt::white;
  QColor background_;
  int wheelRemainder_ = 0;
  double zoom_ = 1.0;

 private:
  bool CommitTyped();
  void CloseValueEditor();

  QLineEdit* editor_ = nullptr;
  QString editProblem_;
  bool typedChange_ = false;
  bool pressOnBox_ = false;  // the left button went down on the value box, and nothing moved since
};

}  // namespace corvan
