// The on/off and mode buttons: a click decides the next state from what the button shows and
// sends it; a refresh sets the button, and what hangs on it, from the device value.
#include <array>

#include "ButtonLooks.h"
#include "Catalogue.h"
#include "TForm1.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TLabel.h"
#include "editor/widgets/Tag.h"

namespace corvan {

namespace {

constexpr int kPedal = 0;
constexpr int kAuto = 1;

// The WAH knobs: their addresses and captions in Pedal and in Auto mode.
struct WahKnob {
  const char* knob;
  const char* label;
  std::array<std::int32_t, 2> address;
  std::array<const char*, 2> caption;
};
constexpr std::array<WahKnob, 2> kWahKnobs{
    WahKnob{"WAH1", "WAH1Label", {180, 184}, {"Pedal", "Sens"}},
    WahKnob{"WAH2", "WAH2Label", {182, 186}, {"Level", "Freq"}},
};
// Start values a WAH type click gives both knobs.
constexpr std::array<double, 2> kWahStartValue{50, 0};

// Shown in Auto mode, hidden in Pedal mode, in the order they are set.
constexpr std::array<const char*, 14> kWahAutoOnly{
    "WAHPeak", "WAHPeakLabel", "WAHRate", "WAHRateLabel", "WahDepth", "WAHDepthLabel", "WAHLevel",
    "WAHLevelLabel", "WAHBPM", "WAHBPMLabel", "WAHMode", "WAHmodeLabel", "WAHPolarity", "WAHPolarityLabel"};

// The Auto-only buttons that share 180 and 182 with the WAH knobs.
constexpr std::array<const char*, 2> kWahAutoButtons{"WAHMode", "WAHPolarity"};

// The compressor knobs' captions and the start values a type click gives them, Comp then
// Limiter.
struct CompKnob {
  const char* knob;
  const char* label;
  std::array<const char*, 2> caption;
  std::array<double, 2> startValue;
};
constexpr std::array<CompKnob, 2> kCompKnobs{
    CompKnob{"Comp1", "Comp1Label", {"Sustain", "Threshold"}, {50, 20}},
    CompKnob{"Comp2", "Comp2Label", {"Attack", "Release"}, {50, 60}},
};

constexpr std::array<const char*, 2> kTapTime{"TapTime", "lTapTime"};

}  // namespace

void TForm1::SendState(TColor95Button& button, std::int32_t state) {
  session_.SendParam(Tag(&button), static_cast<float>(state));
}

// Caption first, then colour.
void TForm1::SetState(TColor95Button& button, int state) {
  const ControlSpec& row = SpecOf(&button);
  button.SetCaption(QString::fromLatin1(row.items[static_cast<std::size_t>(state)]));
  button.SetColor(row.kind == ControlKind::OnOffButton ? OnOffColour(state) : StateColour(state));
}

void TForm1::SetLabelText(const char* name, const QString& text) { Find<TLabel>(QString::fromLatin1(name))->SetText(text); }

void TForm1::SetKnobValue(const char* name, double value) {
  Find<TAbPositionControl>(QString::fromLatin1(name))->SetValue(value);
}

void TForm1::ShowCompType(int state) {
  for (const CompKnob& knob : kCompKnobs) SetLabelText(knob.label, QString::fromLatin1(knob.caption[state]));
}

void TForm1::CaptionWahKnobs(int state) {
  for (const WahKnob& knob : kWahKnobs) SetLabelText(knob.label, QString::fromLatin1(knob.caption[state]));
}

void TForm1::BindWahKnobs(int state) {
  for (const WahKnob& knob : kWahKnobs) SetTag(FindControl(QString::fromLatin1(knob.knob)), knob.address[state]);
}

void TForm1::ShowWahAutoControls(bool shown) {
  for (const char* name : kWahAutoOnly) FindControl(QString::fromLatin1(name))->setHidden(!shown);
}

void TForm1::FlipWahAutoControls() {
  // isHidden, not isVisible: the window may not be shown yet.
  for (const char* name : kWahAutoOnly) {
    QWidget* widget = FindControl(QString::fromLatin1(name));
    widget->setHidden(!widget->isHidden());
  }
}

void TForm1::ShowTapTime(bool shown) {
  for (const char* name : kTapTime) FindControl(QString::fromLatin1(name))->setHidden(!shown);
}

void TForm1::ColButtonOnClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("Off") ? 1 : 0;
  SetState(*Sender, state);
  SendState(*Sender, state);
}

void TForm1::AmpGainClick(TColor95Button* Sender) {
  // Decided by the face colour, not the caption; colour, caption, send.
  const QColor face = Sender->Color();
  const int state = face == QColor(ColourState0) ? 1 : face == QColor(ColourState1) ? 2 : 0;
  Sender->SetColor(StateColour(state));
  Sender->SetCaption(QString::fromLatin1(SpecOf(Sender).items[static_cast<std::size_t>(state)]));
  SendState(*Sender, state);
}

void TForm1::ChorusModeClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("Mono") ? 1 : 0;
  SetState(*Sender, state);
  SendState(*Sender, state);
}

void TForm1::WAHModeClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("LPF") ? 1 : 0;
  SetState(*Sender, state);
  SendState(*Sender, state);
}

void TForm1::WAHPolarityClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("Down") ? 1 : 0;
  SetState(*Sender, state);
  SendState(*Sender, state);
}

void TForm1::DelayTypeClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("Tap") ? 0 : 1;
  SetState(*Sender, state);
  ShowTapTime(state == 1);
  SendState(*Sender, state);
}

void TForm1::CompTypeClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("Comp") ? 1 : 0;
  SetState(*Sender, state);
  ShowCompType(state);
  SendState(*Sender, state);
  // Each knob that moves sends its start value through its own handler.
  for (const CompKnob& knob : kCompKnobs) SetKnobValue(knob.knob, knob.startValue[state]);
}

void TForm1::WAHTypeClick(TColor95Button* Sender) {
  const int state = Sender->Caption() == QStringLiteral("Auto") ? kPedal : kAuto;
  SetState(*Sender, state);
  CaptionWahKnobs(state);
  SendState(*Sender, state);
  if (state == kPedal) {
    BindWahKnobs(kPedal);
    for (const WahKnob& knob : kWahKnobs) SetKnobValue(knob.knob, kWahStartValue[kPedal]);
  } else {
    // Set while still bound to 180 and 182, and only then moved to 184 and 186.
    for (const WahKnob& knob : kWahKnobs) SetKnobValue(knob.knob, kWahStartValue[kAuto]);
    BindWahKnobs(kAuto);
    // The knobs may just have written the filter mode and the polarity: the two buttons show
    // what 180 and 182 now hold.
    for (const char* name : kWahAutoButtons) {
      auto* button = Find<TColor95Button>(QString::fromLatin1(name));
      RefreshButton(*button, SpecOf(button), session_.Image().GetParam(Tag(button)));
    }
  }
  FlipWahAutoControls();
}

void TForm1::RefreshButton(TColor95Button& button, const ControlSpec& row, std::int32_t v) {
  if (row.kind == ControlKind::OnOffButton) {
    button.SetColor(OnOffColour(v));
    button.SetCaption(OnOffCaption(v));
    return;
  }
  button.SetColor(StateColour(v));
  const int state = v >= 0 && static_cast<std::size_t>(v) < row.items.size() ? v : row.otherValueState;
  button.SetCaption(QString::fromLatin1(row.items[static_cast<std::size_t>(state)]));
  // What hangs on the button, set outright; no knob is given a value here.
  const std::string_view name = row.name;
  if (name == "CompType") {
    ShowCompType(state);
  } else if (name == "WAHType") {
    CaptionWahKnobs(state);
    BindWahKnobs(state);
    ShowWahAutoControls(state == kAuto);
  } else if (name == "DelayType") {
    ShowTapTime(state == 1);
  }
}

}  // namespace corvan
