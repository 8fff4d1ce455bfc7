// The editor's main window: nine panels of controls built by joining the layout table with the
// device table, each control bound to its parameter through its tag, the menu bar, and the
// window-wide refresh and enable.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "device/Parameters.h"
#include "EditHistory.h"
#include "editor/ZoomSteps.h"
#include "protocol/DataSet.h"
#include "protocol/PatchSession.h"

class QAction;
class QActionGroup;
class QContextMenuEvent;
class QMenu;
class QFrame;
class QLabel;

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

  // The edit history. Each change the user makes (a drag, a run of keys or wheel notches on one
  // control, typing in the name edit, one click) is one step of what SendParam sent; a refresh
  // is none. Undo sends a step's old values again, last first, redo its new values in order;
  // each then sets the controls from the image without sending. A replay that fails leaves the
  // step where it was.
  void Undo();
  void Redo();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  EditHistory& History() { return history_; }

  // True when the history stands elsewhere than where it was last marked saved.
  bool HasUnsavedChanges() const;
  // After Save and Save as.
  void MarkSaved();
  // After New and Open: an empty history, nothing unsaved.
  void StartFreshHistory();
  // Called with HasUnsavedChanges() whenever it changes.
  void SetUnsavedChangesListener(std::function<void(bool)> listener);
  // Told of each edit of the user's (a change recorded, an undo, a redo), not of a refresh.
  void SetEditListener(std::function<void()> listener) { editListener_ = std::move(listener); }

  // Compare. The reference is the patch as last opened, made new or saved, or as Set as
  // Reference found it; before any patch is loaded there is none, and Compare is not
  // available. Compare switches the window and the device to the reference and back, sending
  // only the addresses that differ, in address order; while the reference is shown the
  // editing controls take no changes and the caption says how to get back.
  void SetReference();
  // Another patch is the reference (the library's "Compare with Current", a patch opened with
  // blocks kept from the one before it: the patch as its file holds it).
  void SetReference(const PatchImage& reference);
  // A patch replaced the edit (New, Open): it is the reference, and no compare is under way.
  void StartFromReference();
  bool HasReference() const { return reference_.has_value(); }
  const std::optional<PatchImage>& Reference() const { return reference_; }
  void Compare();
  bool Comparing() const { return comparing_; }
  // Switches back to the edit if the reference is shown; every command that would change or
  // lose the edit runs this first.
  void LeaveCompare();

  // Copy Block and Paste Block (Edit's submenus, and a right-click on a panel for the block
  // under the mouse): copy puts the block's parameters on the clipboard as
  // application/x-corvan-block+json and as NAME=VALUE lines; paste applies the clipboard's block
  // (the JSON where it is there, else the text) to the edit as one undo step, sending each
  // address that changes once, in address order, nothing where the value is already there. A
  // text that names what does not belong, or a value out of range, raises device::ValueError
  // naming it, and nothing is sent. Available once a patch is loaded.
  void CopyBlock(device::Block block);
  void PasteBlock(device::Block block);
  // The block as source holds it, pasted in the same way (a patch of the library, say).
  void PasteBlockFrom(device::Block block, const PatchImage& source);
  // The block of the panel that widget lies in, or nothing.
  std::optional<device::Block> BlockUnder(const QWidget* widget) const;
  void EnableBlockCommands(bool enabled);

  // Show Differences: every control whose value differs from the reference is marked, and
  // its tooltip adds "Reference: TEXT". The text the reference holds for the control, where
  // it differs from what the window shows (nothing where it does not, or there is no reference).
  void SetShowDifferences(bool shown);
  bool ShowsDifferences() const { return showDifferences_; }
  std::optional<QString> ReferenceText(const QWidget* control) const;
  // Called with the new choice when the user turns Show Differences on or off.
  void SetShowDifferencesListener(std::function<void(bool)> listener) {
    showDifferencesListener_ = std::move(listener);
  }

  // The differences from the reference by label, as corvan-patch diff words them with the
  // reference first ("Pre-Amp Volume (AmpVol): 50 "50" -> 53 "53""); empty where nothing
  // differs or there is no reference. The listener runs once the window's sends of a moment,
  // or a new reference, may have changed them.
  std::vector<std::string> DifferenceLines() const;
  void SetDifferencesListener(std::function<void()> listener) { differencesListener_ = std::move(listener); }

  // What a control says of itself (tooltip, accessible name and value): its parameter's label
  // under the mode the window shows, the device value it shows, the text shown for that value.
  bool IsControl(const QWidget* widget) const;
  QString AccessibleLabel(const QWidget* control) const;
  std::int32_t ShownDeviceValue(const QWidget* control) const;
  QString ShownText(const QWidget* control) const;
  // "Pre-Amp Volume: 50 (0 to 100), address 200".
  QString ToolTipText(const QWidget* control) const;

  // Scales the whole client area: every panel, control and label, their fonts and the controls'
  // own measures; the window's fixed size follows. A percent that is no step is taken as 100.
  // The menu shows the step; a change from code runs no listener.
  void SetZoom(int percent);
  int Zoom() const { return zoom_; }
  // The window's outer size at a step: the zoomed client area, the menu bar, the status line at
  // that step, and frame, the window manager's frame around them.
  QSize OuterSize(int percent, const QMargins& frame) const;
  // The largest step, at most wanted, at which the window fits room; the smallest step where
  // none does.
  int FittingZoom(int wanted, const QSize& room, const QMargins& frame) const;
  // Called with the step the user picked in Options > Zoom, after the window took it.
  void SetZoomListener(std::function<void(int)> listener) { zoomListener_ = std::move(listener); }
  // Something the user should know (a zoom lowered to fit), the status line's first part; an
  // empty text takes it away.
  void ShowNotice(const QString& text);
  QString Notice() const { return notice_; }
  // The status line under the panels: the port sent to and whether it is open, the last
  // message sent in words ("Pre-Amp Volume = 53"), the messages that did not reach the device,
  // and, until a patch is loaded, that the device plays its own. The application tells the
  // window of the port, of lost messages and of whole-patch sends; a parameter sent through the
  // session is seen by the window itself.
  void ShowPort(const QString& name, bool open);
  void ShowUndelivered(std::size_t count);
  void ShowPatchLoaded(bool loaded);
  void ShowPatchSent();
  // The line's text as it stands, once what was sent before the call is written into it.
  QString StatusText();

  // Any control, label or panel of the window by its name, or null.
  QWidget* FindControl(const QString& name) const { return named_.value(name); }
  template <class T>
  T* Find(const QString& name) const {
    return qobject_cast<T*>(FindControl(name));
  }

  // The menu bar, the window's own, declared in TForm1Menu.cpp. Open Recent is filled and the
  // file, device and help items are connected by the application.
  QMenu* File1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* Options = nullptr;
  QMenu* Help1 = nullptr;
  QAction* New = nullptr;
  QAction* Open1 = nullptr;
  QMenu* OpenRecent = nullptr;
  QAction* PatchLibrary1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* Saveas1 = nullptr;
  QAction* SendPatch1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QAction* SetReference1 = nullptr;
  QAction* Compare1 = nullptr;
  QAction* ShowDifferences1 = nullptr;
  QMenu* CopyBlock1 = nullptr;
  QMenu* PasteBlock1 = nullptr;
  QAction* MidiDevices = nullptr;
  QAction* DeviceMonitor = nullptr;
  QMenu* ZoomMenu = nullptr;
  std::array<QAction*, kZoomSteps.size()> ZoomActions{};
  QAction* About1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // History (TForm1History.cpp): what each handler's change records, and the replays.
  void StartRecording();
  void EnterChange(const QObject* source, bool mergeable);
  void LeaveChange();
  void Replay(const EditStep& step, bool backwards);
  void RefreshQuietly();
  void HistoryChanged();
  bool WatchInput(QObject* watched, QEvent* event);

  // Compare (TForm1Compare.cpp).
  void SwitchTo(const PatchImage& target);
  // Sends target's value at each of the addresses, in their order, and shows the result, also
  // after a send that failed.
  void SendAddresses(const PatchImage& target, const std::vector<std::int32_t>& addresses);
  void ShowComparing(bool comparing);
  // (TForm1Differences.cpp)
  void MarkDifferences();
  // Blocks (TForm1Blocks.cpp).
  void BuildBlockMenus();
  const PatchImage& EditShown();
  void ApplyAsOneStep(const PatchImage& target);

  // Tooltips, accessibility and the Tab order (TForm1Access.cpp).
  const ControlSpec& ParameterSpecOf(const QWidget* control) const;
  static void InstallAccessibleFactory();
  void SetUpAccessibility();
  void SetTabOrder();

  // Zoom (TForm1Zoom.cpp): the menu's steps, and each widget's unzoomed place and font.
  void BuildZoomMenu();
  void Remember(QWidget* widget, QSize wrapped = {});
  // A widget a layout places (the status line): the zoom scales its font and fixed height.
  void RememberLaidOut(QWidget* widget);
  int StatusBarHeight(int percent) const;
  void ApplyZoom();
  void FitWindowSize();
  // The status line (TForm1Status.cpp).
  void BuildStatusLine();
  void MessageSent();
  void WriteSoon();
  void WriteStatus();
  QString LastSentText() const;

  // (TForm1Menu.cpp)
  void BuildMenu();
  // Window building (TForm1Build.cpp).
  void BuildWindow();
  QWidget* BuildPanel(QWidget* client, const PanelSpec& panel);
  QWidget* BuildControl(QWidget* panelClient, const ControlSpec& row);
  TLabel* BuildLabel(QWidget* panelClient, const LabelSpec& label, const QString& fallbackName);
  void ConnectHandler(QWidget* control, const ControlSpec& row);
  void Register(QWidget* widget);

  // Binding (TForm1Binding.cpp): the handlers of knobs, sliders, lists, the up-down and the name
  // edit. Each sends to the tag its control carries at that moment.
  const ControlSpec& SpecOf(const QObject* control) const;
  void PositionChange(TAbPositionControl& control);
  void ListChange(TComboBox& list);
  void UpDownClick(TUpDown& upDown);
  void NameChange(TEdit& edit);
  void SendPosition(TAbPositionControl& control);
  void BlankNoteList(const ControlSpec& row);
  void ShowReadOut(const TAbPositionControl& control, const ControlSpec& row);
  // A knob that shares its address with a note-value list: the list's text for the note value
  // the image holds there (empty for a plain value), and showing it on the knob.
  QString StoredNoteText(const ControlSpec& row) const;
  void ShowStoredNote(const ControlSpec& row);
  void RefreshControl(QWidget* control, const ControlSpec& row);
  void RefreshName(TEdit& edit);

  // Mode buttons (TForm1Buttons.cpp): the click of every colour button, and the named rules.
  void ButtonClick(TColor95Button& button);
  void GainClick(TColor95Button& button);
  void SendState(TColor95Button& button, std::int32_t state);
  void SetState(TColor95Button& button, int state);
  void RefreshButton(TColor95Button& button, const ControlSpec& row, std::int32_t v);
  void CaptionByMode(device::ModeRule mode, int state);
  void StartValuesByMode(device::ModeRule mode, int state);
  void BindWahKnobs(int state);
  // The WAH knobs whose value the image does not hold at their address, sent.
  void SendWahKnobsTheImageLacks();
  // The WAH knobs set from the image at their address, sending nothing.
  void ShowWahKnobsQuietly();
  void RefreshWahAutoButtons();
  void ShowWahAutoControls(bool shown);
  void FlipWahAutoControls();
  void ShowTapTime(bool shown);

  // The control and caption label of a parameter (null where it has none).
  QWidget* Control(device::ParamId id) const { return controls_[static_cast<std::size_t>(id)]; }
  TLabel* CaptionOf(device::ParamId id) const { return captions_[static_cast<std::size_t>(id)]; }

  PatchSession& session_;
  EditHistory history_;
  std::function<void(bool)> unsavedListener_;
  std::function<void()> editListener_;
  bool unsavedShown_ = false;         // what the listener was last told
  int notRecording_ = 0;              // a refresh or a replay is under way: its sends are no change
  bool quiet_ = false;                // a refresh that sends nothing: knobs and sliders move quietly
  int changeDepth_ = 0;               // handlers running, nested ones included
  const QObject* pressed_ = nullptr;  // the control the left mouse button went down on
  int gesture_ = 0;                   // counts presses: one drag, one gesture
  bool refreshing_ = false;
  bool shownOnce_ = false;
  QWidget* client_ = nullptr;
  QHash<QString, QWidget*> named_;
  QHash<const QObject*, const ControlSpec*> specs_;
  std::array<QWidget*, device::kParamCount> controls_{};
  std::array<TLabel*, device::kParamCount> captions_{};
  TEdit* positionEdit_ = nullptr;

  struct Placed {
    QWidget* widget;
    QRect geometry;  // unzoomed; a label sized to its text keeps only its place
    QFont font;
    QSize wrapped;  // a wrapped label's box; else empty
    bool sizedToText;
    bool laidOut = false;
  };
  std::vector<Placed> placed_;
  int zoom_ = 100;
  std::function<void(int)> zoomListener_;
  QActionGroup* zoomGroup_ = nullptr;
  std::vector<QAction*> shortcutActions_;  // the menu's items that have keys
  std::optional<PatchImage> reference_;
  PatchImage edit_;  // the edit, kept while the reference is shown
  bool comparing_ = false;
  bool showDifferences_ = false;
  std::function<void(bool)> showDifferencesListener_;
  std::function<void()> differencesListener_;
  QMenu* blockMenu_ = nullptr;             // the last right-click's menu
  QHash<const QWidget*, QWidget*> marks_;  // each control's difference mark, made when first needed
  // The status line's parts; the last message is put into words only when the event loop comes
  // back, once for however many sends came before it.
  enum class LastSent : std::uint8_t { Nothing, Parameter, Patch };
  QLabel* statusLine_ = nullptr;
  int statusBarChrome_ = 0;  // what the bar adds above and below its line
  QString notice_;
  QString portName_;
  bool portOpen_ = false;
  std::size_t undelivered_ = 0;
  bool patchLoaded_ = false;
  LastSent lastSent_ = LastSent::Nothing;
  std::array<std::uint8_t, kDataSetMessageSize> lastMessageSent_{};
  bool statusPending_ = false;
  QString statusLog_;  // CORVAN_STATUS_LOG: where each text of the line is appended, for tests
};

}  // namespace corvan
