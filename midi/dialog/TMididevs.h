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

  QLabel* Label1;
  QLabel* Label2;
  QComboBox* cMidiIn;
  QComboBox* cMidiOut;
  QLabel* Label3;
  // "Pause between messages", 0 to 100 ms, for devices that cannot take messages back to back.
  QSpinBox* sMessagePause;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OKButtonPressed();

  TMidiInput& input_;
  TMidiOutput& output_;
};

}  // namespace corvan
