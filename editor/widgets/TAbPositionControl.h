// Common model of the knob and the vertical slider: a whole-number position between two limits
// and a value mapped linearly from it. Setting the value from code moves to the nearest position
// and runs OnValueChange when, and only when, the position changes (also while disabled).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace corvan {

class TAbPositionControl : public QWidget {
  Q_OBJECT
 public:
  explicit TAbPositionControl(QWidget* parent = nullptr);

  // Position limits and the value range mapped onto them.
  void SetRange(int lowestPosition, int highestPosition, double lowestValue, double highestValue);
  int LowestPosition() const { return lowestPosition_; }
  int HighestPosition() const { return highestPosition_; }
  double LowestValue() const { return lowestValue_; }
  double HighestValue() const { return highestValue_; }

  // A position beyond the limits (set by a refresh from a malformed or note-valued patch) is kept
  // as it is, never clamped.
  int Position() const { return position_; }
  void SetPosition(int position);

  double Value() const { return ValueAt(position_); }
  double ValueAt(int position) const;
  // Moves to the nearest position, rounded (std::lround).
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
  // The value as the box shows it, formatted.
  QString ValueText() const;

  // Panel colour behind the control.
  void SetBackground(const QColor& colour);
  QColor Background() const { return background_; }

  // Colour of the mark (knob) or sliding button (slider): red with focus, green without, gray
  // when disabled.
  QColor IndicatorColour() const;

  // Runs directly, never through a Qt signal, so an error it raises reaches the caller.
  std::function<void(TAbPositionControl* sender)> OnValueChange;

 protected:
  // Keyboard and wheel steps as the user makes them; they run under the error guard.
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Moves to position p as a user step: kept inside the limits, callback only when it changes.
  void StepTo(int position);

  int lowestPosition_ = 0;
  int highestPosition_ = 100;
  double lowestValue_ = 0;
  double highestValue_ = 100;
  int position_ = 0;
  int changeLarge_ = 10;
  bool showValue_ = true;
  QString valueFormat_ = QStringLiteral("##0");
  QString unit_;
  QColor background_ = Qt::black;
  int wheelRemainder_ = 0;
};

}  // namespace corvan
