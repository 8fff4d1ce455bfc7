// The editor's main window: nine panels of controls built from the catalogue, each control
// bound to its parameter through its tag, the menu bar, and the window-wide refresh and enable.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <cstdint>

#include "protocol/PatchSession.h"

class QAction;
class QMenu;
class QFrame;

namespace corvan {

struct ControlSpec;
struct LabelSpec;
struct PanelSpec;
class TAbPositionControl;
class TColor95Button;
class TComboBox;
class TEdit;
class TLabel;
class TUpDown;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Every send goes through session (its image, LastMessage and MIDI output).
  explicit TForm1(PatchSession& session, QWidget* parent = nullptr);
  ~TForm1() override;

  PatchSession& Session() { return session_; }

  // The creation handler: fixes the window's size (a client area of 794 × 531 under the menu
  // bar). The MIDI steps of start-up are the application's.
  void FormCreate();

  // Sets every editing control from the patch image, in creation order; a knob or slider that
  // moves sends its parameter again. An error ends the refresh at that control.
  void RefreshControls();
  // Enables or disables every editing control (knobs, sliders, lists, up-down, colour buttons,
  // both edits); labels and panels are left alone.
  void EnableControls(bool enabled);
  // True only while a refresh writes the patch name into its edit.
  bool Refreshing() const { return refreshing_; }

  // Any control, label or panel of the window by its name, or null.
  QWidget* FindControl(const QString& name) const { return named_.value(name); }
  template <class T>
  T* Find(const QString& name) const {
    return qobject_cast<T*>(FindControl(name));
  }

  // The menu bar, the window's own.
  QMenu* File1 = nullptr;
  QMenu* Options = nullptr;
  QMenu* Help1 = nullptr;
  QAction* New = nullptr;
  QAction* Open1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* Saveas1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* MidiDevices = nullptr;
  QAction* DeviceMonitor = nullptr;
  QAction* About1 = nullptr;

  // Change handlers. Each sends to the tag its control carries at that moment.
  void DialChange(TAbPositionControl* Sender);
  void CompToneValueChange(TAbPositionControl* Sender);
  void ChorusPreDelValueChange(TAbPositionControl* Sender);
  void EQValueChange(TAbPositionControl* Sender);
  void AmpTypeChange(TComboBox* Sender);
  void RevTypeChange(TComboBox* Sender);
  void BPMChange(TComboBox* Sender);
  void AmpPosClick(TUpDown* Sender);
  void PatchnameChange(TEdit* Sender);

  // Read-out handlers: send, then say in words what the value means.
  void AmpMicSetValueChange(TAbPositionControl* Sender);
  void MainBMPValueChange(TAbPositionControl* Sender);
  void HiMidfValueChange(TAbPositionControl* Sender);
  void LoMidfValueChange(TAbPositionControl* Sender);
  void HiMidQValueChange(TAbPositionControl* Sender);
  void LoMidQValueChange(TAbPositionControl* Sender);
  void ChangeChorusHCut(TAbPositionControl* Sender);
  void DelayHiCutValueChange(TAbPositionControl* Sender);
  void RevHiCutValueChange(TAbPositionControl* Sender);
  void RevLoCutValueChange(TAbPositionControl* Sender);
  void DelayTimeValueChange(TAbPositionControl* Sender);
  void FineTimeValueChange(TAbPositionControl* Sender);
  void PreDelayValueChange(TAbPositionControl* Sender);
  void ReverbTimeValueChange(TAbPositionControl* Sender);

  // Click handlers of the colour buttons; a click decides from what the button shows.
  void ColButtonOnClick(TColor95Button* Sender);
  void AmpGainClick(TColor95Button* Sender);
  void CompTypeClick(TColor95Button* Sender);
  void ChorusModeClick(TColor95Button* Sender);
  void WAHTypeClick(TColor95Button* Sender);
  void WAHModeClick(TColor95Button* Sender);
  void WAHPolarityClick(TColor95Button* Sender);
  void DelayTypeClick(TColor95Button* Sender);

  // Names of the handlers the catalogue may give a control.
  static bool HasHandler(const char* name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Window building (TForm1Build.cpp).
  void BuildMenu();
  void BuildWindow();
  QWidget* BuildPanel(QWidget* client, const PanelSpec& panel);
  QWidget* BuildControl(QWidget* panelClient, const ControlSpec& row);
  TLabel* BuildLabel(QWidget* panelClient, const LabelSpec& label, const QString& fallbackName);
  void ConnectHandler(QWidget* control, const ControlSpec& row);
  void Register(QWidget* widget);

  // Binding (TForm1Binding.cpp).
  const ControlSpec& SpecOf(const QObject* control) const;
  void SendPosition(TAbPositionControl& control);
  void BlankNoteList(const ControlSpec& row);
  void ReadOutChange(TAbPositionControl& control);
  void ShowReadOut(const TAbPositionControl& control, const ControlSpec& row);
  void RefreshControl(QWidget* control, const ControlSpec& row);
  void RefreshName(TEdit& edit);

  // Mode buttons (TForm1Buttons.cpp).
  void SendState(TColor95Button& button, std::int32_t state);
  void SetState(TColor95Button& button, int state);
  void RefreshButton(TColor95Button& button, const ControlSpec& row, std::int32_t v);
  void ShowCompType(int state);
  void CaptionWahKnobs(int state);
  void BindWahKnobs(int state);
  void ShowWahAutoControls(bool shown);
  void FlipWahAutoControls();
  void ShowTapTime(bool shown);
  void SetKnobValue(const char* name, double value);
  void SetLabelText(const char* name, const QString& text);

  PatchSession& session_;
  bool refreshing_ = false;
  bool shownOnce_ = false;
  QWidget* client_ = nullptr;
  QHash<QString, QWidget*> named_;
  QHash<const QObject*, const ControlSpec*> specs_;
};

}  // namespace corvan
