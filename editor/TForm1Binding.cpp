// Control binding: the change handlers that send a control's parameter to the address in its
// tag, the read-out labels they rewrite, and the refresh and enable that walk the catalogue.
#include <QScopeGuard>

#include "Catalogue.h"
#include "ReadOutTexts.h"
#include "TForm1.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TLabel.h"
#include "editor/widgets/TUpDown.h"
#include "editor/widgets/Tag.h"

namespace corvan {

const ControlSpec& TForm1::SpecOf(const QObject* control) const { return *specs_.value(control); }

namespace {
// The value a knob or slider hands to SendParam, by its conversion.
float DeviceFloat(const ControlSpec& row, const TAbPositionControl& control) {
  return static_cast<float>(ToDevice(row.conversion, control.Value()));
}
}  // namespace

void TForm1::SendPosition(TAbPositionControl& control) {
  session_.SendParam(Tag(&control), DeviceFloat(SpecOf(&control), control));
}

void TForm1::BlankNoteList(const ControlSpec& row) {
  // Only what the list shows changes: nothing is sent and its handler does not run.
  if (row.blanks) Find<TComboBox>(QString::fromLatin1(row.blanks))->SetItemIndex(-1);
}

void TForm1::ShowReadOut(const TAbPositionControl& control, const ControlSpec& row) {
  const int n = PatchSession::DeviceValue(DeviceFloat(row, control));
  Find<TLabel>(QString::fromLatin1(row.readOut.name))->SetText(ReadOutText(row.readOutRule, control.Value(), n));
}

void TForm1::ReadOutChange(TAbPositionControl& control) {
  const ControlSpec& row = SpecOf(&control);
  SendPosition(control);
  ShowReadOut(control, row);
  BlankNoteList(row);
}

void TForm1::DialChange(TAbPositionControl* Sender) {
  SendPosition(*Sender);
  BlankNoteList(SpecOf(Sender));
}
void TForm1::CompToneValueChange(TAbPositionControl* Sender) { SendPosition(*Sender); }
void TForm1::ChorusPreDelValueChange(TAbPositionControl* Sender) { SendPosition(*Sender); }
void TForm1::EQValueChange(TAbPositionControl* Sender) { SendPosition(*Sender); }

void TForm1::AmpMicSetValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::MainBMPValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::HiMidfValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::LoMidfValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::HiMidQValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::LoMidQValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::ChangeChorusHCut(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::DelayHiCutValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::RevHiCutValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::RevLoCutValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::DelayTimeValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::FineTimeValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::PreDelayValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }
void TForm1::ReverbTimeValueChange(TAbPositionControl* Sender) { ReadOutChange(*Sender); }

void TForm1::AmpTypeChange(TComboBox* Sender) { session_.SendParam(Tag(Sender), static_cast<float>(Sender->ItemIndex())); }
void TForm1::RevTypeChange(TComboBox* Sender) { session_.SendParam(Tag(Sender), static_cast<float>(Sender->ItemIndex())); }

void TForm1::BPMChange(TComboBox* Sender) {
  session_.SendParam(Tag(Sender), static_cast<float>(ToDevice(Conversion::NoteIndex, Sender->ItemIndex())));
}

void TForm1::AmpPosClick(TUpDown* Sender) { session_.SendParam(Tag(Sender), static_cast<float>(Sender->Position())); }

void TForm1::PatchnameChange(TEdit* Sender) {
  if (refreshing_) return;
  // The edit holds only Latin-1 characters, so each one is its own 8-bit code.
  const QByteArray codes = Sender->Text().toLatin1();
  session_.SendPatchName(std::string_view(codes.constData(), static_cast<std::size_t>(codes.size())));
}

void TForm1::RefreshControls() {
  for (const ControlSpec& row : Catalogue()) RefreshControl(FindControl(QString::fromLatin1(row.name)), row);
  // DelayBPM comes before the delay-time knobs, whose moves empty it again; setting the note
  // lists once more shows what the image holds, and sends nothing.
  for (const ControlSpec& row : Catalogue())
    if (row.kind == ControlKind::NoteList) RefreshControl(FindControl(QString::fromLatin1(row.name)), row);
}

void TForm1::RefreshControl(QWidget* control, const ControlSpec& row) {
  const PatchImage& image = session_.Image();
  switch (row.kind) {
    case ControlKind::Knob:
    case ControlKind::Slider:
      // Runs the control's handler, and so sends, only when the position changes.
      static_cast<TAbPositionControl*>(control)->SetValue(FromDevice(row.conversion, image.GetParam(Tag(control))));
      break;
    case ControlKind::List:
    case ControlKind::NoteList: {
      auto* list = static_cast<TComboBox*>(control);
      list->SetItemIndex(-1);
      // An index that names no item leaves the list empty.
      list->SetItemIndex(static_cast<int>(FromDevice(row.conversion, image.GetParam(Tag(control)))));
      break;
    }
    case ControlKind::UpDown:
      static_cast<TUpDown*>(control)->SetPosition(image.GetParam(Tag(control)));
      break;
    case ControlKind::OnOffButton:
    case ControlKind::ModeButton:
      RefreshButton(*static_cast<TColor95Button*>(control), row, image.GetParam(Tag(control)));
      break;
    case ControlKind::NameEdit: RefreshName(*static_cast<TEdit*>(control)); break;
    case ControlKind::PositionEdit: break;
  }
}

void TForm1::RefreshName(TEdit& edit) {
  refreshing_ = true;
  const auto done = qScopeGuard([this] { refreshing_ = false; });
  QString name;
  for (int j = 0; j < kPatchNameLength; ++j) {
    // A character of code 0 is shown as a blank in its own place, so that no character after
    // it moves and the next keystroke sends every other one where it was.
    const auto code = static_cast<char16_t>(session_.Image().GetParam(kPatchNameAddress + 2 * j) & 0xFF);
    name += code == 0 ? QChar(u' ') : QChar(code);
  }
  edit.SetText(name);
}

void TForm1::EnableControls(bool enabled) {
  for (const ControlSpec& row : Catalogue()) FindControl(QString::fromLatin1(row.name))->setEnabled(enabled);
}

}  // namespace corvan
