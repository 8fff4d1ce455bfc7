// The layout table's rows: every control of the main window with its place, labels, scale and
// handler, panel by panel in the order the window creates them. No address stands here: what a
// control edits is its device row.
#include "Catalogue.h"

#include <algorithm>

namespace corvan {

namespace {

using P = device::ParamId;
using H = Handler;
using L = LabelStyle;

// A knob with its value box, 33 × 57, sending its value through DialChange.
constexpr ControlSpec Knob(const char* panel, P id, int left, int top) {
  // What is not set here keeps the default ControlSpec declares until a row chains a call such as
  // Range or Start. Knobs stand at top 5, or at 22 or 23 where a read-out label takes the room
  // above them.
  ControlSpec c;
  c.param = id;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = 33;
  c.height = kKnobHeight;
  c.handler = H::DialChange;
  return c;
}

// A vertical slider; the EQ gains' scale and handler unless the row says otherwise.
constexpr ControlSpec Slider(const char* panel, P id, int left, int top, int width, int height) {
  // A row that chains nothing more runs from -20 to 20 through EQValueChange. Rows with another
  // meaning, such as AmpMicSet, chain their own Range and name their own handler in ReadOut.
  ControlSpec c;
  c.param = id;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.handler = H::EQValueChange;
  return c.Range(-20, 20);
}

// An EQ slider: its name below.
constexpr ControlSpec EqSlider(P id, int left, int top, int height, const char* sliderName) {
  // The panel and the width of 42 are the same for every EQ slider; the height varies. Plain
  // sliders start at 5 and are 100 high, those with a read-out above start at 19 and are 86 high,
  // so both kinds end at 105 and the names below them line up. A change to one top or height needs
  // the other changed to match.
  ControlSpec c = Slider("EQ", id, left, top, 42, height);
  c.sliderName = sliderName;
  return c;
}

// The general form behind the buttons and lists. It supplies no size, scale or handler of its own,
// so a row that calls it directly, such as AmpPos or Patchname, has to give them.
constexpr ControlSpec Other(const char* panel, P id, int left, int top, int width, int height, H handler) {
  ControlSpec c;
  c.param = id;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.handler = handler;
  return c;
}

// Every button is 41 by 21, and a panel's buttons are spaced for that: in the Compressor, Type
// ends at 280 + 41 = 321, eight short of the on/off button at 329.
constexpr ControlSpec Mode(const char* panel, P id, int left, int top, H handler) {
  return Other(panel, id, left, top, 41, 21, handler);
}
// All on/off buttons share this one handler; what tells them apart is the parameter in the row.
// Mode buttons name a handler each.
constexpr ControlSpec OnOff(const char* panel, P id, int left, int top) {
  return Mode(panel, id, left, top, H::ColButtonOnClick);
}
// The width is left to the row because it follows the longest item: 125 for the amplifier types,
// 97 for the reverb types, 57 for the note values.
constexpr ControlSpec List(const char* panel, P id, int left, int top, int width, H handler) {
  return Other(panel, id, left, top, width, 21, handler);
}
// The note lists share BPMChange. Each is also named in the Blanks of the knobs that empty it,
// ChorusRate for ChorusBPM, so a list that is renamed or removed must be followed there.
constexpr ControlSpec NoteList(const char* panel, P id, int left, int top) {
  return List(panel, id, left, top, 57, H::BPMChange);
}
// Sets windowOnly and leaves param alone, since this edit has no device row of its own. Name,
// Kind, Tag and Items all test for that case, and no handler is given here.
constexpr ControlSpec PositionEdit(const char* panel, WindowOnly id, int left, int top, int width, int height) {
  ControlSpec c;
  c.windowOnly = id;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  return c;
}

// These names tie a control's row to its PanelSpec. FindPanel compares the text, not the pointer,
// so the "EQ" written out in EqSlider matches kEq as long as both are spelled the same.
constexpr const char* kPreAmp = "PreAmp";
constexpr const char* kCompressor = "Compressor";
constexpr const char* kChorus = "Chorus";
constexpr const char* kWah = "WAH";
constexpr const char* kNoiseSupr = "NoiseSupr";
constexpr const char* kReverb = "Reverb";
constexpr const char* kMain = "Main";
constexpr const char* kEq = "EQ";
constexpr const char* kDelay = "Delay";

// Short for the two-line captions of the Delay knobs, the one panel that uses them.
constexpr L kTwo = L::ArialTwoLines;

// The array's size follows from its rows, so a row can be added without a count to update, but its
// place sets when the control is created. Where a read-out picks from a table, the range has one
// position for each entry: -20 to 0 is 21 positions for the 21 mid frequencies, -20 to -15 is 6
// for the 6 Q values, and 0 to 9 is 10 for the low or high cuts. Changing either side means
// changing both.
constexpr std::array kCatalogue{
    // Pre-Amp
    Mode(kPreAmp, P::AmpGain, 484, 4, H::AmpGainClick).Caption("Gain", 443, 6),
    OnOff(kPreAmp, P::AmpBrightOn, 484, 30).Caption("Bright", 443, 34),
    OnOff(kPreAmp, P::AmpOn, 746, 4),
    Knob(kPreAmp, P::AmpVol, 10, 5).Caption("Volume", 8, 61).Bevel(1),
    Knob(kPreAmp, P::AmpBass, 60, 5).Caption("Bass", 64, 61),
    Knob(kPreAmp, P::AmpMiddle, 108, 5).Caption("Middle", 110, 61),
    Knob(kPreAmp, P::AmpTreble, 158, 5).Caption("Treble", 158, 61),
    Knob(kPreAmp, P::AmpPres, 206, 5).Caption("Presence", 200, 61),
    Knob(kPreAmp, P::AmpMaster, 252, 5).Caption("Master", 254, 61),
    Knob(kPreAmp, P::AmpDirect, 300, 5).Caption("Direct", 302, 61),
    Knob(kPreAmp, P::AmpMicLevel, 348, 5).Caption("Mic Level", 340, 61),
    Slider(kPreAmp, P::AmpMicSet, 414, 5, 17, 65)
        .Range(-20, -10)
        .Start(-20)
        .Large(5)
        .ReadOut(H::AmpMicSetValueChange, "lAmpMicSet", 443, 56, L::Arial),
    List(kPreAmp, P::AmpType, 562, 4, 125, H::AmpTypeChange),
    PositionEdit(kPreAmp, WindowOnly::tAmpPos, 562, 50, 21, 19),
    Other(kPreAmp, P::AmpPos, 583, 50, 15, 19, H::AmpPosClick).Range(0, 8).Caption("FX Position", 562, 36),

    // Compressor
    Mode(kCompressor, P::CompType, 280, 4, H::CompTypeClick).Caption("Type", 248, 6),
    OnOff(kCompressor, P::CompOn, 329, 4),
    Knob(kCompressor, P::Comp1, 10, 5)
        .Caption("Sustain", 8, 61, "Comp1Label")
        .ByMode("Sustain", 50, "Threshold", 20)
        .Bevel(1),
    Knob(kCompressor, P::Comp2, 60, 5).Caption("Attack", 60, 61, "Comp2Label").ByMode("Attack", 50, "Release", 60),
    Knob(kCompressor, P::CompTone, 108, 5).Range(-50, 50).Runs(H::CompToneValueChange).Caption("Tone", 112, 61),
    Knob(kCompressor, P::CompLevel, 158, 5).Caption("Level", 162, 61),

    // Chorus
    Mode(kChorus, P::ChorusMode, 321, 4, H::ChorusModeClick).Caption("Mode", 282, 6),
    OnOff(kChorus, P::ChorusOn, 365, 4),
    Knob(kChorus, P::ChorusPreDel, 108, 5)
        .Range(0, 80)
        .Values(0, 40)
        .UnitApart()
        .Runs(H::ChorusPreDelValueChange)
        .Caption("PreDelay", 103, 61),
    Knob(kChorus, P::ChorusLevel, 10, 5).Caption("FX Level", 6, 61).Bevel(1),
    Knob(kChorus, P::ChorusDepth, 60, 5).Caption("Depth", 62, 61),
    Knob(kChorus, P::ChorusHighCut, 158, 23)
        .Range(0, 9)
        .Large(5)
        .ReadOut(H::ChangeChorusHCut, "lChorusHiCut", 160, 6, L::SansSerif)
        .Caption("High Cut", 156, 61),
    Knob(kChorus, P::ChorusRate, 206, 5).Caption("Rate", 214, 61).Blanks(P::ChorusBPM),
    NoteList(kChorus, P::ChorusBPM, 248, 33).Caption("BPM", 248, 61).CaptionStyle(L::SansSerif),

    // WAH
    Mode(kWah, P::WAHType, 438, 4, H::WAHTypeClick).Caption("Type", 407, 6).StartState(1),
    Mode(kWah, P::WAHMode, 438, 28, H::WAHModeClick).Caption("Mode", 407, 31, "WAHmodeLabel"),
    Mode(kWah, P::WAHPolarity, 438, 52, H::WAHPolarityClick).Caption("Polarity", 396, 55, "WAHPolarityLabel"),
    OnOff(kWah, P::WAHOn, 497, 4),
    // Kept quirk: the window starts on the Pedal addresses 180 and 182 under the Auto captions.
    Knob(kWah, P::WAH1, 10, 5).Caption("Sens", 14, 61, "WAH1Label").ByMode("Pedal", 50, "Sens", 0).Bevel(1),
    Knob(kWah, P::WAH2, 60, 5).Caption("Freq", 64, 61, "WAH2Label").ByMode("Level", 50, "Freq", 0),
    Knob(kWah, P::WAHPeak, 108, 5).Caption("Peak", 114, 61, "WAHPeakLabel"),
    Knob(kWah, P::WAHRate, 158, 5).Caption("Rate", 164, 61, "WAHRateLabel").Blanks(P::WAHBPM),
    Knob(kWah, P::WahDepth, 206, 5).Caption("Depth", 208, 61, "WAHDepthLabel"),
    Knob(kWah, P::WAHLevel, 252, 5).Caption("Level", 256, 61, "WAHLevelLabel"),
    NoteList(kWah, P::WAHBPM, 298, 32).Caption("BPM", 300, 61, "WAHBPMLabel").CaptionStyle(L::SansSerif),

    // Noise suppressor
    OnOff(kNoiseSupr, P::NSOn, 195, 4),
    // "Treshold", as the original program spells it (kept: docs/architecture.md, names).
    Knob(kNoiseSupr, P::NSTreshold, 10, 5).Caption("Treshold", 6, 61).Bevel(1),
    Knob(kNoiseSupr, P::NSRelease, 62, 5).Caption("Release", 57, 61),

    // Reverb
    OnOff(kReverb, P::RevOn, 438, 4),
    Knob(kReverb, P::RevDens, 206, 5).Range(0, 10).Large(5).Caption("Density", 202, 61),
    Knob(kReverb, P::RevFXLev, 252, 5).Caption("FX Level", 250, 61),
    List(kReverb, P::RevType, 298, 32, 97, H::RevTypeChange).Caption("Type", 300, 61),
    // Starts at position 0, one step below its range.
    Knob(kReverb, P::ReverbTime, 10, 22)
        .Range(1, 100)
        .Start(0)
        .ReadOut(H::ReverbTimeValueChange, "ReverbTimeLabel", 18, 4, L::SansSerif)
        .Caption("Rev Time", 6, 61),
    // Its values stand a hair above its positions; the device value still follows the position.
    Knob(kReverb, P::PreDelay, 60, 22)
        .Values(0.0001, 100)
        .ReadOut(H::PreDelayValueChange, "PreDelayLabel", 68, 4, L::SansSerif)
        .Caption("PreDelay", 56, 61),
    Knob(kReverb, P::RevLoCut, 108, 22)
        .Range(0, 9)
        .Large(5)
        .ReadOut(H::RevLoCutValueChange, "lRevLoCut", 112, 4, L::SansSerif)
        .Caption("Low Cut", 104, 61),
    Knob(kReverb, P::RevHiCut, 158, 22)
        .Range(0, 9)
        .Large(5)
        .ReadOut(H::RevHiCutValueChange, "lRevHiCut", 156, 4, L::SansSerif)
        .Caption("High Cut", 154, 61),

    // Main
    Knob(kMain, P::MainLevel, 10, 5).Caption("Level", 12, 61).Bevel(1),
    Knob(kMain, P::MainFootVol, 60, 5).Caption("Foot Vol", 58, 61),
    Slider(kMain, P::MainBMP, 129, 8, 17, 65)
        .Range(20, 232)
        .Start(40)
        .ReadOut(H::MainBMPValueChange, "MainBMPLabel", 159, 61, L::Arial),
    Other(kMain, P::Patchname, 171, 9, 121, 19, H::PatchnameChange)
        .Caption("Patch Name", 172, 32)
        .CaptionStyle(L::SansSerif),

    // EQ
    OnOff(kEq, P::EQOn, 744, 4),
    EqSlider(P::HiEQ, 6, 5, 100, "Hi-EQ"),
    EqSlider(P::HiMidEQ, 48, 5, 100, "Hi-M-EQ"),
    EqSlider(P::LoMidEQ, 92, 5, 100, "Lo-M-EQ"),
    EqSlider(P::LoEQ, 138, 5, 100, "Lo-EQ"),
    // Their values end a hair above 0; the device value still follows the position.
    EqSlider(P::HiMidf, 188, 19, 86, "Hi-M-f")
        .Range(-20, 0)
        .Values(-20, 0.0001)
        .Start(-10)
        .ReadOut(H::HiMidfValueChange, "HiMidfLabel", 194, 5, L::Arial),
    EqSlider(P::LoMidf, 230, 19, 86, "Lo-M-f")
        .Range(-20, 0)
        .Values(-20, 0.0001)
        .Start(-10)
        .ReadOut(H::LoMidfValueChange, "LoMidfLabel", 238, 5, L::Arial),
    EqSlider(P::HiMidQ, 282, 19, 86, "Hi-M-Q")
        .Range(-20, -15)
        .Start(-20)
        .ReadOut(H::HiMidQValueChange, "HiMidQLabel", 301, 5, L::Arial),
    EqSlider(P::LoMidQ, 323, 19, 86, "Lo-M-Q")
        .Range(-20, -15)
        .Start(-20)
        .ReadOut(H::LoMidQValueChange, "LoMidQLabel", 342, 5, L::Arial),
    EqSlider(P::EQLevel, 376, 5, 100, "Level"),

    // Delay
    OnOff(kDelay, P::DelayOn, 745, 4),
    Mode(kDelay, P::DelayType, 438, 4, H::DelayTypeClick).StartState(1),
    Knob(kDelay, P::DelayFeedback, 10, 5).Caption("Feed back", 13, 61).CaptionStyle(kTwo, 27).Bevel(1),
    Knob(kDelay, P::AbDial3, 108, 5).Range(0, 120).Caption("FX Level", 113, 61).CaptionStyle(kTwo, 26),
    Knob(kDelay, P::TapTime, 252, 5).Caption("Tap Time", 259, 61, "lTapTime").CaptionStyle(kTwo, 22),
    NoteList(kDelay, P::DelayBPM, 298, 32).Caption("BPM", 300, 61).CaptionStyle(L::SansSerif),
    Knob(kDelay, P::DelayHiCut, 60, 23)
        .Range(0, 9)
        .Large(5)
        .ReadOut(H::DelayHiCutValueChange, "lDelayHiCut", 60, 7, L::SansSerif)
        .Caption("High Cut", 65, 61)
        .CaptionStyle(kTwo, 24),
    Knob(kDelay, P::DelayTime, 158, 22)
        .Range(0, 90)
        .ReadOut(H::DelayTimeValueChange, "DelayTimeLabel", 160, 6, L::SansSerif)
        .Blanks(P::DelayBPM)
        .Caption("Delay Time", 159, 61)
        .CaptionStyle(kTwo, 30),
    // Kept quirk: the fine time has its own address, yet moving it empties the note list too.
    Knob(kDelay, P::FineTime, 206, 22)
        .Range(0, 20)
        .Large(5)
        .ReadOut(H::FineTimeValueChange, "FineTimeLabel", 208, 6, L::SansSerif)
        .Blanks(P::DelayBPM)
        .Caption("Fine Time", 211, 61)
        .CaptionStyle(kTwo, 23),
};

// A title gets no object name, hence the null first field; code that reads a title's name has to
// allow for that.
constexpr LabelSpec Title(const char* text, int left, int top) { return {nullptr, text, left, top, L::Title, 0}; }

// The panels tile a window 794 wide without gaps: Compressor and Chorus give 380 + 414, WAH and
// Noise sp 550 + 244, Reverb and Main 490 + 304. Downwards the bands start at 0, 80, 160, 240, 333
// and 419 and end at 531, so a taller panel means moving every band below it. The order here is
// not the order on screen: Delay comes last but stands at 240, above Reverb.
constexpr std::array kPanels{
    PanelSpec{kPreAmp, 0, 0, 794, 80, 0x005984, Title("Pre-Amp", 694, 46)},
    PanelSpec{kCompressor, 0, 80, 380, 80, 0x525252, Title("Compressor", 245, 46)},
    PanelSpec{kChorus, 380, 80, 414, 80, 0x005959, Title("Chorus", 327, 46)},
    PanelSpec{kWah, 0, 160, 550, 80, 0x005984, Title("WAH", 489, 46)},
    PanelSpec{kNoiseSupr, 550, 160, 244, 80, 0x525252, Title("Noise sp", 147, 46)},
    PanelSpec{kReverb, 0, 333, 490, 86, 0x525252, Title("Reverb", 412, 48)},
    PanelSpec{kMain, 490, 333, 304, 86, 0x005984, Title("Main", 236, 48)},
    PanelSpec{kEq, 0, 419, 794, 112, 0x005959, Title("4-Band EQ", 684, 75)},
    PanelSpec{kDelay, 0, 240, 794, 93, 0x005959, Title("Delay", 723, 56)},
};

// This "ms" belongs to the ChorusPreDel knob, whose row is marked UnitApart so that Unit gives it
// nothing. The label and the mark go together: without the mark the unit would be given twice,
// without the label not at all.
constexpr std::array kFreeLabels{
    FreeLabelSpec{kChorus, {"ChorusPreDelUnit", "ms", 140, 6, L::SansSerif, 0}},
};

}  // namespace

// The enumerator's number is the index, so kHandlerNames must list the names in the order of
// Handler, one for each; a handler added to one has to be added to the other at the same place.
std::string_view HandlerName(Handler handler) { return kHandlerNames[static_cast<std::size_t>(handler)]; }

// A control with a device row takes its name from there, so the two cannot drift apart. A new
// WindowOnly value needs a case here, or its control gets the empty name and FindSpec cannot find
// it by name.
const char* ControlSpec::Name() const {
  if (param) return Device().name;
  switch (windowOnly) {
    case WindowOnly::tAmpPos: return "tAmpPos";
    case WindowOnly::None: break;
  }
  return "";
}

// A control without a parameter counts as a position edit. The methods below build on this: once
// Kind has given a type that needs a device row, param is known to be set.
device::Control ControlSpec::Kind() const { return param ? Device().control : device::Control::PositionEdit; }

std::int32_t ControlSpec::Tag() const {
  // The name edit writes its thirteen addresses itself and carries none.
  const device::Control kind = Kind();
  // Testing for PositionEdit also keeps a control without a parameter from reaching Device()
  // below. -1 cannot be mistaken for an address, as those count from 0.
  if (kind == device::Control::NameEdit || kind == device::Control::PositionEdit) return -1;
  return Device().address;
}

// For a button these are the captions of its states, for a list its items, in the order of the
// values that select them. Without a parameter the span is empty.
std::span<const char* const> ControlSpec::Items() const {
  if (!param) return {};
  return Device().names;
}

// One decimal gives "#0.0", so 2.5 shows as "2.5"; any other count, and a control without a
// parameter, gives the whole-number form.
const char* ControlSpec::ValueFormat() const { return param && Device().decimals == 1 ? "#0.0" : "##0"; }

// Empty both for a control without a parameter and for one whose unit stands in a label of its
// own.
const char* ControlSpec::Unit() const { return param && !unitApart ? Device().unit : ""; }

// A control with a read-out rule shows its value in that label instead. The order of the tests
// matters: IsKnobOrSlider is false without a parameter, so Device() is not reached then.
bool ControlSpec::ShowValue() const { return IsKnobOrSlider() && Device().readOut == device::ReadOutRule::None; }

bool ControlSpec::IsKnobOrSlider() const {
  const device::Control kind = Kind();
  return kind == device::Control::Knob || kind == device::Control::Slider;
}
bool ControlSpec::IsButton() const {
  const device::Control kind = Kind();
  return kind == device::Control::OnOffButton || kind == device::Control::ModeButton;
}
// With the two tests above this covers knobs, sliders, buttons and lists. The name edit, the
// position edit, UpDown and Field answer false to all three, so code that branches on these tests
// must handle them by Kind.
bool ControlSpec::IsList() const {
  const device::Control kind = Kind();
  return kind == device::Control::List || kind == device::Control::NoteList;
}

// The tables are constants that last as long as the program, so the spans, and the pointers the
// Find functions return, may be kept.
std::span<const ControlSpec> Catalogue() { return kCatalogue; }
std::span<const PanelSpec> Panels() { return kPanels; }
std::span<const FreeLabelSpec> FreeLabels() { return kFreeLabels; }

// Searches row by row and returns the first match, so a name used twice would hide the later row.
// An unknown name gives null, which the caller has to test for.
const ControlSpec* FindSpec(std::string_view name) {
  const auto it =
      std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const ControlSpec& c) { return name == c.Name(); });
  return it == kCatalogue.end() ? nullptr : &*it;
}

// A row without a parameter equals no id, so tAmpPos is passed over here and can be found by name
// alone. A parameter that no row edits gives null.
const ControlSpec* FindSpec(device::ParamId id) {
  const auto it =
      std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const ControlSpec& c) { return c.param == id; });
  return it == kCatalogue.end() ? nullptr : &*it;
}

// Takes the short panel name, such as "NoiseSupr", and not the title "Noise sp" that the window
// shows. Case counts, and an unknown name gives null.
const PanelSpec* FindPanel(std::string_view name) {
  const auto it = std::find_if(kPanels.begin(), kPanels.end(), [&](const PanelSpec& p) { return name == p.name; });
  return it == kPanels.end() ? nullptr : &*it;
}

}  // namespace corvan
