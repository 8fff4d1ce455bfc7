// The MIDI devices dialog: pick the input and output device by name, remembered by OK in the
// settings file. Created once at start-up and shown modally on demand.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace corvan {

class TMidiInput;
class TMidiOutput;

class TMididevs : public QDialog {
  Q_OBJECT
 public:
  TMididevs(TMidiInput& input, TMidiOutput& output, QWidget* parent = nullptr);

  // Run once at start-up, inside a guard: closes the output, lists both directions' devices,
  // shows the stored names and reopens the output. Raises on failure.
  void FormCreate();

  // The OK button's work: store both texts and the pause, give the output the pause, reselect
  // it by its text and reopen it, hide.
  // Raises on failure; the button itself closes the dialog all the same.
  void OKButtonClick();

  // What is wrong with the typed names: empty when each is empty or names an installed device
  // exactly; else which name is not installed, and the names that are.
  QString NameProblem() const;

  QLabel* Label1;
  QLabel* Label2;
  QComboBox* cMidiIn;
  QComboBox* cMidiOut;
  QLabel* Label3;
  // "Pause between messages", 0 to 100 ms, for devices that cannot take messages back to back.
  QSpinBox* sMessagePause;
  // Says, in the dialog, why OK did not close it.
  QLabel* lProblem;
  QPushButton* OKButton;
  // Cancel (and Escape, and the close box) writes nothing and selects nothing again.
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OKButtonPressed();

  TMidiInput& input_;
  TMidiOutput& output_;
};

}  // namespace corvan
