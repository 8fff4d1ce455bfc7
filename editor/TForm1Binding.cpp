// Control binding: the change handlers that send a control's parameter to the address in its
// tag, the read-out labels they rewrite, and the refresh and enable that walk the layout table.
#include <QScopeGuard>

#include "Catalogue.h"
#include "device/Texts.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/Tag.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TLabel.h"
#include "editor/widgets/TUpDown.h"
#include "ReadOutTexts.h"
#include "TForm1.h"

namespace corvan {

const ControlSpec& TForm1::SpecOf(const QObject* control) const { return *specs_.value(control); }

namespace {
// The value a knob or slider hands to SendParam, by its device row's conversion.
float DeviceFloat(const ControlSpec& row, const TAbPositionControl& control) {
  return static_cast<float>(device::ToDevice(row.Device().conversion, control.Value()));
}
}  // namespace

void TForm1::SendPosition(TAbPositionControl& control) {
  session_.SendParam(Tag(&control), DeviceFloat(SpecOf(&control), control));
}

void TForm1::BlankNoteList(const ControlSpec& row) {
  // Only what the list shows changes: nothing is sent and its handler does not run.
  if (row.blanks) static_cast<TComboBox*>(Control(*row.blanks))->SetItemIndex(-1);
}

void TForm1::ShowReadOut(const TAbPositionControl& control, const ControlSpec& row) {
  const int n = PatchSession::DeviceValue(DeviceFloat(row, control));
  Find<TLabel>(QString::fromLatin1(row.readOut.name))->SetText(ReadOutLabelText(row.Device().readOut, n));
}

QString TForm1::StoredNoteText(const ControlSpec& row) const {
  const device::ParamId list = row.Device().shares;
  if (row.Kind() != device::Control::Knob || list == *row.param) return {};
  // The list's text for the value, empty where the list has no item for it (a plain value).
  return QString::fromStdString(device::Text(list, session_.Image().GetParam(Tag(Control(*row.param)))));
}

// The knob's position cannot show a note value (moving it there would send), so its value box or
// read-out label says it in the list's words, until the image holds a plain value again.
void TForm1::ShowStoredNote(const ControlSpec& row) {
  if (row.Kind() != device::Control::Knob || row.Device().shares == *row.param) return;
  auto* knob = static_cast<TAbPositionControl*>(Control(*row.param));
  const QString note = StoredNoteText(row);
  if (row.Device().readOut == device::ReadOutRule::None)
    knob->SetShownText(note);
  else if (note.isEmpty())
    ShowReadOut(*knob, row);
  else
    Find<TLabel>(QString::fromLatin1(row.readOut.name))->SetText(note);
}

// Every knob and slider handler, from DialChange to the fourteen read-out handlers: send, then
// rewrite the read-out label where the control has one, then empty the note-value list the row
// names.
void TForm1::PositionChange(TAbPositionControl& control) {
  const ControlSpec& row = SpecOf(&control);
  // A typed value is a step of its own; turns, keys and notches of one control run together.
  EnterChange(&control, !control.TypedChange());
  const auto leave = qScopeGuard([this] { LeaveChange(); });
  if (!quiet_) SendPosition(control);
  if (row.Device().readOut != device::ReadOutRule::None) ShowReadOut(control, row);
  BlankNoteList(row);
  // The knob's own value, once sent, takes the note's place; a refresh, though, moves the knob
  // beyond its limits to a stored note value, and a quiet one sends nothing.
  ShowStoredNote(row);
}

// AmpTypeChange, RevTypeChange and BPMChange: the item index, by the list's conversion.
void TForm1::ListChange(TComboBox& list) {
  const ControlSpec& row = SpecOf(&list);
  EnterChange(&list, true);
  const auto leave = qScopeGuard([this] { LeaveChange(); });
  session_.SendParam(Tag(&list), static_cast<float>(device::ToDevice(row.Device().conversion, list.ItemIndex())));
  if (row.Kind() == device::Control::NoteList) ShowStoredNote(*FindSpec(row.Device().shares));
}

// AmpPosClick.
void TForm1::UpDownClick(TUpDown& upDown) {
  EnterChange(&upDown, true);
  const auto leave = qScopeGuard([this] { LeaveChange(); });
  session_.SendParam(Tag(&upDown), static_cast<float>(upDown.Position()));
}

// PatchnameChange.
void TForm1::NameChange(TEdit& edit) {
  if (refreshing_) return;
  EnterChange(&edit, true);
  const auto leave = qScopeGuard([this] { LeaveChange(); });
  // The edit holds only Latin-1 characters, so each one is its own 8-bit code.
  const QByteArray codes = edit.Text().toLatin1();
  session_.SendPatchName(std::string_view(codes.constData(), static_cast<std::size_t>(codes.size())));
}

void TForm1::RefreshControls() {
  // What a refresh sends is what the image holds already: no change to record.
  ++notRecording_;
  const auto done = qScopeGuard([this] { --notRecording_; });
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter()) RefreshControl(Control(*row.param), row);
  // DelayBPM comes before the delay-time knobs, whose moves empty it again; setting the note
  // lists once more shows what the image holds, and sends nothing.
  for (const ControlSpec& row : Catalogue())
    if (row.Kind() == device::Control::NoteList) RefreshControl(Control(*row.param), row);
  // A knob the refresh left where it stood may have stood for a note value that is gone, or
  // for a plain value where the image now holds a note.
  for (const ControlSpec& row : Catalogue()) ShowStoredNote(row);
  MarkDifferences();
}

void TForm1::RefreshControl(QWidget* control, const ControlSpec& row) {
  const PatchImage& image = session_.Image();
  const device::Conversion conversion = row.Device().conversion;
  switch (row.Kind()) {
    case device::Control::Knob:
    case device::Control::Slider:
      // Runs the control's handler, and so sends, only when the position changes.
      static_cast<TAbPositionControl*>(control)->SetValue(device::FromDevice(conversion, image.GetParam(Tag(control))));
      break;
    case device::Control::List:
    case device::Control::NoteList: {
      auto* list = static_cast<TComboBox*>(control);
      list->SetItemIndex(-1);
      // An index that names no item leaves the list empty.
      list->SetItemIndex(static_cast<int>(device::FromDevice(conversion, image.GetParam(Tag(control)))));
      break;
    }
    case device::Control::UpDown: static_cast<TUpDown*>(control)->SetPosition(image.GetParam(Tag(control))); break;
    case device::Control::OnOffButton:
    case device::Control::ModeButton:
      RefreshButton(*static_cast<TColor95Button*>(control), row, image.GetParam(Tag(control)));
      break;
    case device::Control::NameEdit: RefreshName(*static_cast<TEdit*>(control)); break;
    case device::Control::PositionEdit:
    case device::Control::NameCharacter:  // no layout row is a character or the field
    case device::Control::Field: break;
  }
}

void TForm1::RefreshName(TEdit& edit) {
  refreshing_ = true;
  const auto done = qScopeGuard([this] { refreshing_ = false; });
  QString name;
  for (int j = 0; j < kPatchNameLength; ++j) {
    // A character of code 0 is shown as a blank in its own place, so that no character after
    // it moves and the next keystroke sends every other one where it was.
    const auto code =
        static_cast<char16_t>(session_.Image().GetParam(device::Row(device::NameCharacter(j)).address) & 0xFF);
    name += code == 0 ? QChar(u' ') : QChar(code);
  }
  edit.SetText(name);
}

void TForm1::EnableControls(bool enabled) {
  for (const ControlSpec& row : Catalogue()) FindControl(QString::fromLatin1(row.Name()))->setEnabled(enabled);
}

}  // namespace corvan
