// The on/off and mode buttons: a click decides the next state from what the button shows and
// sends it; a refresh sets the button, and what hangs on it, from the device value. The rules
// special to one button are told apart here, by the handler its row names.
#include <QScopeGuard>

#include "ButtonLooks.h"
#include "Catalogue.h"
#include "device/Texts.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/Tag.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TLabel.h"
#include "TForm1.h"

namespace corvan {

namespace {

constexpr int kPedal = 0;
constexpr int kAuto = 1;

// The state a click goes to when the caption is not that state's: on/off, mode and compressor
// type buttons go to state 0 unless they show it, the delay and WAH types to state 1 unless they
// show it.
int StateAnyOtherCaptionGoesTo(Handler handler) {
  switch (handler) {
    case Handler::DelayTypeClick:
    case Handler::WAHTypeClick: return 1;
    default: return 0;
  }
}

}  // namespace

void TForm1::ButtonClick(TColor95Button& button) {
  const ControlSpec& row = SpecOf(&button);
  // One click, one step: the knobs it moves and the buttons it rebinds come back with it.
  EnterChange(&button, false);
  const auto leave = qScopeGuard([this] { LeaveChange(); });
  if (row.handler == Handler::AmpGainClick) return GainClick(button);
  const int tested = StateAnyOtherCaptionGoesTo(row.handler);
  const int state =
      button.Caption() == QString::fromLatin1(row.Items()[static_cast<std::size_t>(tested)]) ? 1 - tested : tested;
  SetState(button, state);
  // What hangs on the button is set before the send, what moves knobs after it.
  switch (row.handler) {
    case Handler::DelayTypeClick: ShowTapTime(state == 1); break;
    case Handler::CompTypeClick: CaptionByMode(device::ModeRule::CompressorLabels, state); break;
    case Handler::WAHTypeClick: CaptionByMode(device::ModeRule::WahAddress, state); break;
    default: break;
  }
  SendState(button, state);
  switch (row.handler) {
    case Handler::CompTypeClick:
      // Each knob that moves sends its start value through its own handler.
      StartValuesByMode(device::ModeRule::CompressorLabels, state);
      break;
    case Handler::WAHTypeClick:
      // The start values reach the device even where a knob already stands on them: the
      // addresses they go to held the other type's values (a pedal position, a filter mode).
      if (state == kPedal) {
        BindWahKnobs(kPedal);
        StartValuesByMode(device::ModeRule::WahAddress, kPedal);
        SendWahKnobsTheImageLacks();
      } else {
        // Set while still bound to the Pedal addresses, and only then moved to the Auto ones.
        // Kept quirk: under Auto those are the filter mode and polarity, so this writes 0 to both.
        StartValuesByMode(device::ModeRule::WahAddress, kAuto);
        SendWahKnobsTheImageLacks();
        BindWahKnobs(kAuto);
        // The knobs just wrote the filter mode and the polarity; at the Auto addresses they
        // show what the device holds there, which nothing sends again.
        RefreshWahAutoButtons();
        ShowWahKnobsQuietly();
      }
      FlipWahAutoControls();
      break;
    default: break;
  }
}

void TForm1::GainClick(TColor95Button& button) {
  // Decided by the face colour, not the caption; colour, caption, send.
  const QColor face = button.Color();
  const int state = face == QColor(ColourState0) ? 1 : face == QColor(ColourState1) ? 2 : 0;
  button.SetColor(StateColour(state));
  button.SetCaption(QString::fromLatin1(SpecOf(&button).Items()[static_cast<std::size_t>(state)]));
  SendState(button, state);
}

void TForm1::SendState(TColor95Button& button, std::int32_t state) {
  session_.SendParam(Tag(&button), static_cast<float>(state));
}

// Caption first, then colour.
void TForm1::SetState(TColor95Button& button, int state) {
  const ControlSpec& row = SpecOf(&button);
  button.SetCaption(QString::fromLatin1(row.Items()[static_cast<std::size_t>(state)]));
  button.SetColor(row.Kind() == device::Control::OnOffButton ? OnOffColour(state) : StateColour(state));
}

void TForm1::CaptionByMode(device::ModeRule mode, int state) {
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Device().mode == mode)
      CaptionOf(*row.param)->SetText(QString::fromLatin1(row.modeCaption[static_cast<std::size_t>(state)]));
}

void TForm1::StartValuesByMode(device::ModeRule mode, int state) {
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Device().mode == mode)
      static_cast<TAbPositionControl*>(Control(*row.param))->SetValue(row.modeStart[static_cast<std::size_t>(state)]);
}

void TForm1::SendWahKnobsTheImageLacks() {
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Device().mode == device::ModeRule::WahAddress) {
      auto* knob = static_cast<TAbPositionControl*>(Control(*row.param));
      const auto shown = static_cast<float>(device::ToDevice(row.Device().conversion, knob->Value()));
      if (session_.Image().GetParam(Tag(knob)) != PatchSession::DeviceValue(shown)) SendPosition(*knob);
    }
}

void TForm1::ShowWahKnobsQuietly() {
  quiet_ = true;
  const auto done = qScopeGuard([this] { quiet_ = false; });
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Device().mode == device::ModeRule::WahAddress)
      RefreshControl(Control(*row.param), row);
}

void TForm1::BindWahKnobs(int state) {
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Device().mode == device::ModeRule::WahAddress)
      SetTag(Control(*row.param), state == kAuto ? row.Device().otherAddress : row.Device().address);
}

void TForm1::RefreshWahAutoButtons() {
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter() && row.Device().mode == device::ModeRule::WahAutoOnly) {
      auto* button = static_cast<TColor95Button*>(Control(*row.param));
      RefreshButton(*button, row, session_.Image().GetParam(Tag(button)));
    }
}

void TForm1::ShowWahAutoControls(bool shown) {
  for (const device::ParamId id : kWahAutoOnly) {
    Control(id)->setHidden(!shown);
    CaptionOf(id)->setHidden(!shown);
  }
}

void TForm1::FlipWahAutoControls() {
  // isHidden, not isVisible: the window may not be shown yet.
  for (const device::ParamId id : kWahAutoOnly)
    for (QWidget* widget : {Control(id), static_cast<QWidget*>(CaptionOf(id))}) widget->setHidden(!widget->isHidden());
}

void TForm1::ShowTapTime(bool shown) {
  Control(kTapOnly)->setHidden(!shown);
  CaptionOf(kTapOnly)->setHidden(!shown);
}

void TForm1::RefreshButton(TColor95Button& button, const ControlSpec& row, std::int32_t v) {
  if (row.Kind() == device::Control::OnOffButton) {
    button.SetColor(OnOffColour(v));
    button.SetCaption(OnOffCaption(v));
    return;
  }
  button.SetColor(StateColour(v));
  const int state = device::StateOf(*row.param, v);
  button.SetCaption(QString::fromLatin1(row.Items()[static_cast<std::size_t>(state)]));
  // What hangs on the button, set outright; no knob is given a value here.
  switch (row.handler) {
    case Handler::CompTypeClick: CaptionByMode(device::ModeRule::CompressorLabels, state); break;
    case Handler::WAHTypeClick:
      CaptionByMode(device::ModeRule::WahAddress, state);
      BindWahKnobs(state);
      ShowWahAutoControls(state == kAuto);
      break;
    case Handler::DelayTypeClick: ShowTapTime(state == 1); break;
    default: break;
  }
}

}  // namespace corvan
