// The catalogue's rows: every control of the main window with its address, range, conversion,
// place and labels, panel by panel in the order the window creates them.
#include "Catalogue.h"

#include <algorithm>
#include <array>

namespace corvan {

namespace {

using K = ControlKind;
using C = Conversion;
using L = LabelStyle;
using R = ReadOutRule;

constexpr std::array<const char*, 18> kAmpTypes{
    "JC-120",      "CLEAN TWIN",   "CRUNCH",    "MATCH DRIVE", "VO DRIVE",    "BLUES",
    "BG LEAD",     "MS1959 (I)",   "MS1959 (II)", "MS1959 (I+II)", "SLDN LEAD", "METAL 5150",
    "METAL DRIVE", "AC.GUITAR",    "OD-1",      "OD-2 TURBO",  "DISTORTION",  "FUZZ"};
constexpr std::array<const char*, 5> kReverbTypes{"ROOM 1", "ROOM 2", "HALL 1", "HALL 2", "PLATE"};
constexpr std::array<const char*, 13> kChorusNoteValues{"4.0", "3.0", "8/3", "2.0", "1.5", "4/3", "1.0",
                                                        "3/4", "2/3", "1/2", "3/8", "1/3", "1/4"};
constexpr std::array<const char*, 12> kDelayNoteValues{"1/3", "3/8", "1/2", "2/3", "3/4", "1.0",
                                                       "4/3", "1.5", "2.0", "8/3", "3.0", "4.0"};

constexpr std::array<const char*, 2> kOffOn{"Off", "On"};
constexpr std::array<const char*, 3> kGainStates{"Low", "Mid", "High"};
constexpr std::array<const char*, 2> kCompTypes{"Comp", "Limiter"};
constexpr std::array<const char*, 2> kChorusModes{"Mono", "Stereo"};
constexpr std::array<const char*, 2> kWahTypes{"Pedal", "Auto"};
constexpr std::array<const char*, 2> kWahModes{"LPF", "BPF"};
constexpr std::array<const char*, 2> kWahPolarities{"Down", "Up"};
constexpr std::array<const char*, 2> kDelayTypes{"Single", "Tap"};

// A knob with its value box, 33 × 57, sending its value through DialChange.
constexpr ControlSpec Knob(const char* panel, const char* name, std::int32_t tag, int left, int top) {
  ControlSpec c;
  c.name = name;
  c.kind = K::Knob;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = 33;
  c.height = 57;
  c.tag = tag;
  c.handler = "DialChange";
  return c;
}

// A vertical slider, offset 20; the EQ gains' range and handler unless the row says otherwise.
constexpr ControlSpec Slider(const char* panel, const char* name, std::int32_t tag, int left, int top, int width,
                             int height) {
  ControlSpec c;
  c.name = name;
  c.kind = K::Slider;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.tag = tag;
  c.conversion = C::Offset20;
  c.handler = "EQValueChange";
  return c.Range(-20, 20);
}

// An EQ slider: its name below, a value box in dB.
constexpr ControlSpec EqSlider(const char* name, std::int32_t tag, int left, int top, int height,
                               const char* sliderName) {
  ControlSpec c = Slider("EQ", name, tag, left, top, 42, height).Unit("dB");
  c.sliderName = sliderName;
  return c;
}

constexpr ControlSpec Button(const char* panel, const char* name, std::int32_t tag, int left, int top, K kind,
                             std::span<const char* const> states, const char* handler) {
  ControlSpec c;
  c.name = name;
  c.kind = kind;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = 41;
  c.height = 21;
  c.tag = tag;
  c.conversion = C::StateNumber;
  c.handler = handler;
  c.items = states;
  c.showValue = false;
  return c;
}
constexpr ControlSpec OnOff(const char* panel, const char* name, std::int32_t tag, int left, int top) {
  return Button(panel, name, tag, left, top, K::OnOffButton, kOffOn, "ColButtonOnClick");
}
constexpr ControlSpec Mode(const char* panel, const char* name, std::int32_t tag, int left, int top,
                           std::span<const char* const> states, const char* handler) {
  return Button(panel, name, tag, left, top, K::ModeButton, states, handler);
}

constexpr ControlSpec List(const char* panel, const char* name, std::int32_t tag, int left, int top, int width,
                           K kind, std::span<const char* const> items, const char* handler) {
  ControlSpec c;
  c.name = name;
  c.kind = kind;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = 21;
  c.tag = tag;
  c.conversion = kind == K::NoteList ? C::NoteIndex : C::ListIndex;
  c.handler = handler;
  c.items = items;
  c.showValue = false;
  return c;
}
constexpr ControlSpec NoteList(const char* panel, const char* name, std::int32_t tag, int left, int top,
                               std::span<const char* const> items) {
  return List(panel, name, tag, left, top, 57, K::NoteList, items, "BPMChange");
}

constexpr ControlSpec Other(const char* panel, const char* name, K kind, std::int32_t tag, int left, int top,
                            int width, int height, C conversion, const char* handler) {
  ControlSpec c;
  c.name = name;
  c.kind = kind;
  c.panel = panel;
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.tag = tag;
  c.conversion = conversion;
  c.handler = handler;
  c.showValue = false;
  return c;
}

constexpr const char* kPreAmp = "PreAmp";
constexpr const char* kCompressor = "Compressor";
constexpr const char* kChorus = "Chorus";
constexpr const char* kWah = "WAH";
constexpr const char* kNoiseSupr = "NoiseSupr";
constexpr const char* kReverb = "Reverb";
constexpr const char* kMain = "Main";
constexpr const char* kEq = "EQ";
constexpr const char* kDelay = "Delay";

constexpr L kTwo = L::ArialTwoLines;

constexpr std::array kCatalogue{
    // Pre-Amp
    Mode(kPreAmp, "AmpGain", 214, 484, 4, kGainStates, "AmpGainClick").Caption("Gain", 443, 6).OtherValueState(2),
    OnOff(kPreAmp, "AmpBrightOn", 212, 484, 30).Caption("Bright", 443, 34),
    OnOff(kPreAmp, "AmpOn", 196, 746, 4),
    Knob(kPreAmp, "AmpVol", 200, 10, 5).Caption("Volume", 8, 61).Bevel(1),
    Knob(kPreAmp, "AmpBass", 202, 60, 5).Caption("Bass", 64, 61),
    Knob(kPreAmp, "AmpMiddle", 204, 108, 5).Caption("Middle", 110, 61),
    Knob(kPreAmp, "AmpTreble", 206, 158, 5).Caption("Treble", 158, 61),
    Knob(kPreAmp, "AmpPres", 208, 206, 5).Caption("Presence", 200, 61),
    Knob(kPreAmp, "AmpMaster", 210, 252, 5).Caption("Master", 254, 61),
    Knob(kPreAmp, "AmpDirect", 220, 300, 5).Caption("Direct", 302, 61),
    Knob(kPreAmp, "AmpMicLevel", 218, 348, 5).Caption("Mic Level", 340, 61),
    Slider(kPreAmp, "AmpMicSet", 216, 414, 5, 17, 65)
        .Range(-20, -10)
        .Start(-20)
        .Large(5)
        .ReadOut(R::MicSetting, "lAmpMicSet", 443, 56, L::Arial)
        .Handler("AmpMicSetValueChange"),
    List(kPreAmp, "AmpType", 198, 562, 4, 125, K::List, kAmpTypes, "AmpTypeChange"),
    Other(kPreAmp, "tAmpPos", K::PositionEdit, -1, 562, 50, 21, 19, C::None, nullptr),
    Other(kPreAmp, "AmpPos", K::UpDown, 222, 583, 50, 15, 19, C::UpDownPosition, "AmpPosClick")
        .Range(0, 8)
        .Caption("FX Position", 562, 36),

    // Compressor
    Mode(kCompressor, "CompType", 166, 280, 4, kCompTypes, "CompTypeClick").Caption("Type", 248, 6).OtherValueState(0),
    OnOff(kCompressor, "CompOn", 164, 329, 4),
    Knob(kCompressor, "Comp1", 168, 10, 5).Caption("Sustain", 8, 61, "Comp1Label").Bevel(1),
    Knob(kCompressor, "Comp2", 170, 60, 5).Caption("Attack", 60, 61, "Comp2Label"),
    Knob(kCompressor, "CompTone", 172, 108, 5)
        .Range(-50, 50)
        .Convert(C::Offset50)
        .Handler("CompToneValueChange")
        .Caption("Tone", 112, 61),
    Knob(kCompressor, "CompLevel", 174, 158, 5).Caption("Level", 162, 61),

    // Chorus
    Mode(kChorus, "ChorusMode", 318, 321, 4, kChorusModes, "ChorusModeClick").Caption("Mode", 282, 6),
    OnOff(kChorus, "ChorusOn", 316, 365, 4),
    Knob(kChorus, "ChorusPreDel", 324, 108, 5)
        .Range(0, 80)
        .Values(0, 40)
        .Convert(C::Double)
        .Format("#0.0")
        .Handler("ChorusPreDelValueChange")
        .Caption("PreDelay", 103, 61),
    Knob(kChorus, "ChorusLevel", 328, 10, 5).Caption("FX Level", 6, 61).Bevel(1),
    Knob(kChorus, "ChorusDepth", 322, 60, 5).Caption("Depth", 62, 61),
    Knob(kChorus, "ChorusHighCut", 326, 158, 23)
        .Range(0, 9)
        .Large(5)
        .ReadOut(R::HighCut, "lChorusHiCut", 160, 6, L::SansSerif)
        .Handler("ChangeChorusHCut")
        .Caption("High Cut", 156, 61),
    Knob(kChorus, "ChorusRate", 320, 206, 5).Caption("Rate", 214, 61).Blanks("ChorusBPM"),
    NoteList(kChorus, "ChorusBPM", 320, 248, 33, kChorusNoteValues).Caption("BPM", 248, 61).CaptionStyle(L::SansSerif),

    // WAH
    Mode(kWah, "WAHType", 178, 438, 4, kWahTypes, "WAHTypeClick").Caption("Type", 407, 6).StartState(1),
    Mode(kWah, "WAHMode", 180, 438, 28, kWahModes, "WAHModeClick").Caption("Mode", 407, 31, "WAHmodeLabel"),
    Mode(kWah, "WAHPolarity", 182, 438, 52, kWahPolarities, "WAHPolarityClick")
        .Caption("Polarity", 396, 55, "WAHPolarityLabel"),
    OnOff(kWah, "WAHOn", 176, 497, 4),
    Knob(kWah, "WAH1", 180, 10, 5).Caption("Sens", 14, 61, "WAH1Label").Bevel(1),
    Knob(kWah, "WAH2", 182, 60, 5).Caption("Freq", 64, 61, "WAH2Label"),
    Knob(kWah, "WAHPeak", 188, 108, 5).Caption("Peak", 114, 61, "WAHPeakLabel"),
    Knob(kWah, "WAHRate", 190, 158, 5).Caption("Rate", 164, 61, "WAHRateLabel").Blanks("WAHBPM"),
    Knob(kWah, "WahDepth", 192, 206, 5).Caption("Depth", 208, 61, "WAHDepthLabel"),
    Knob(kWah, "WAHLevel", 194, 252, 5).Caption("Level", 256, 61, "WAHLevelLabel"),
    NoteList(kWah, "WAHBPM", 190, 298, 32, kChorusNoteValues)
        .Caption("BPM", 300, 61, "WAHBPMLabel")
        .CaptionStyle(L::SansSerif),

    // Noise suppressor
    OnOff(kNoiseSupr, "NSOn", 244, 195, 4),
    Knob(kNoiseSupr, "NSTreshold", 246, 10, 5).Caption("Treshold", 6, 61).Bevel(1),
    Knob(kNoiseSupr, "NSRelease", 248, 62, 5).Caption("Release", 57, 61),

    // Reverb
    OnOff(kReverb, "RevOn", 332, 438, 4),
    Knob(kReverb, "RevDens", 344, 206, 5).Range(0, 10).Large(5).Caption("Density", 202, 61),
    Knob(kReverb, "RevFXLev", 346, 252, 5).Caption("FX Level", 250, 61),
    List(kReverb, "RevType", 334, 298, 32, 97, K::List, kReverbTypes, "RevTypeChange").Caption("Type", 300, 61),
    // Starts at position 0, one step below its range.
    Knob(kReverb, "ReverbTime", 336, 10, 22)
        .Range(1, 100)
        .Start(0)
        .ReadOut(R::ReverbTime, "ReverbTimeLabel", 18, 4, L::SansSerif)
        .Handler("ReverbTimeValueChange")
        .Caption("Rev Time", 6, 61),
    // Its values stand a hair above its positions; the device value still follows the position.
    Knob(kReverb, "PreDelay", 338, 60, 22)
        .Values(0.0001, 100)
        .ReadOut(R::Milliseconds, "PreDelayLabel", 68, 4, L::SansSerif)
        .Handler("PreDelayValueChange")
        .Caption("PreDelay", 56, 61),
    Knob(kReverb, "RevLoCut", 340, 108, 22)
        .Range(0, 9)
        .Large(5)
        .ReadOut(R::LowCut, "lRevLoCut", 112, 4, L::SansSerif)
        .Handler("RevLoCutValueChange")
        .Caption("Low Cut", 104, 61),
    Knob(kReverb, "RevHiCut", 342, 158, 22)
        .Range(0, 9)
        .Large(5)
        .ReadOut(R::HighCut, "lRevHiCut", 156, 4, L::SansSerif)
        .Handler("RevHiCutValueChange")
        .Caption("High Cut", 154, 61),

    // Main
    Knob(kMain, "MainLevel", 350, 10, 5).Caption("Level", 12, 61).Bevel(1),
    Knob(kMain, "MainFootVol", 354, 60, 5).Caption("Foot Vol", 58, 61),
    Slider(kMain, "MainBMP", 352, 129, 8, 17, 65)
        .Range(20, 232)
        .Start(40)
        .ReadOut(R::Tempo, "MainBMPLabel", 159, 61, L::Arial)
        .Handler("MainBMPValueChange"),
    Other(kMain, "Patchname", K::NameEdit, -1, 171, 9, 121, 19, C::CharacterCode, "PatchnameChange")
        .Caption("Patch Name", 172, 32)
        .CaptionStyle(L::SansSerif),

    // EQ
    OnOff(kEq, "EQOn", 224, 744, 4),
    EqSlider("HiEQ", 240, 6, 5, 100, "Hi-EQ"),
    EqSlider("HiMidEQ", 238, 48, 5, 100, "Hi-M-EQ"),
    EqSlider("LoMidEQ", 232, 92, 5, 100, "Lo-M-EQ"),
    EqSlider("LoEQ", 226, 138, 5, 100, "Lo-EQ"),
    // Their values end a hair above 0; the device value still follows the position.
    EqSlider("HiMidf", 234, 188, 19, 86, "Hi-M-f")
        .Range(-20, 0)
        .Values(-20, 0.0001)
        .Start(-10)
        .Unit("")
        .ReadOut(R::MidFrequency, "HiMidfLabel", 194, 5, L::Arial)
        .Handler("HiMidfValueChange"),
    EqSlider("LoMidf", 228, 230, 19, 86, "Lo-M-f")
        .Range(-20, 0)
        .Values(-20, 0.0001)
        .Start(-10)
        .Unit("")
        .ReadOut(R::MidFrequency, "LoMidfLabel", 238, 5, L::Arial)
        .Handler("LoMidfValueChange"),
    EqSlider("HiMidQ", 236, 282, 19, 86, "Hi-M-Q")
        .Range(-20, -15)
        .Start(-20)
        .Unit("")
        .ReadOut(R::MidQ, "HiMidQLabel", 301, 5, L::Arial)
        .Handler("HiMidQValueChange"),
    EqSlider("LoMidQ", 230, 323, 19, 86, "Lo-M-Q")
        .Range(-20, -15)
        .Start(-20)
        .Unit("")
        .ReadOut(R::MidQ, "LoMidQLabel", 342, 5, L::Arial)
        .Handler("LoMidQValueChange"),
    EqSlider("EQLevel", 242, 376, 5, 100, "Level"),

    // Delay
    OnOff(kDelay, "DelayOn", 300, 745, 4),
    Mode(kDelay, "DelayType", 302, 438, 4, kDelayTypes, "DelayTypeClick").StartState(1),
    Knob(kDelay, "DelayFeedback", 310, 10, 5).Caption("Feed back", 13, 61).CaptionStyle(kTwo, 27).Bevel(1),
    Knob(kDelay, "AbDial3", 314, 108, 5).Range(0, 120).Caption("FX Level", 113, 61).CaptionStyle(kTwo, 26),
    Knob(kDelay, "TapTime", 308, 252, 5).Unit("%").Caption("Tap Time", 259, 61, "lTapTime").CaptionStyle(kTwo, 22),
    NoteList(kDelay, "DelayBPM", 304, 298, 32, kDelayNoteValues).Caption("BPM", 300, 61).CaptionStyle(L::SansSerif),
    Knob(kDelay, "DelayHiCut", 312, 60, 23)
        .Range(0, 9)
        .Large(5)
        .ReadOut(R::HighCut, "lDelayHiCut", 60, 7, L::SansSerif)
        .Handler("DelayHiCutValueChange")
        .Caption("High Cut", 65, 61)
        .CaptionStyle(kTwo, 24),
    Knob(kDelay, "DelayTime", 304, 158, 22)
        .Range(0, 90)
        .ReadOut(R::DelayTime, "DelayTimeLabel", 160, 6, L::SansSerif)
        .Handler("DelayTimeValueChange")
        .Blanks("DelayBPM")
        .Caption("Delay Time", 159, 61)
        .CaptionStyle(kTwo, 30),
    Knob(kDelay, "FineTime", 306, 206, 22)
        .Range(0, 20)
        .Large(5)
        .ReadOut(R::Milliseconds, "FineTimeLabel", 208, 6, L::SansSerif)
        .Handler("FineTimeValueChange")
        .Blanks("DelayBPM")
        .Caption("Fine Time", 211, 61)
        .CaptionStyle(kTwo, 23),
};

constexpr LabelSpec Title(const char* text, int left, int top) { return {nullptr, text, left, top, L::Title, 0}; }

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

constexpr std::array kFreeLabels{
    FreeLabelSpec{kChorus, {"ChorusPreDelUnit", "ms", 140, 6, L::SansSerif, 0}},
};

}  // namespace

double ToDevice(Conversion conversion, double v) {
  switch (conversion) {
    case C::Offset20: return v + 20;
    case C::Offset50: return v + 50;
    case C::Double: return v * 2;
    case C::NoteIndex: return v + kNoteValueBase;
    default: return v;
  }
}

double FromDevice(Conversion conversion, std::int32_t v) {
  switch (conversion) {
    case C::Offset20: return v - 20;
    case C::Offset50: return v - 50;
    case C::Double: return v / 2.0;
    case C::NoteIndex: return v - kNoteValueBase;
    default: return v;
  }
}

std::span<const ControlSpec> Catalogue() { return kCatalogue; }
std::span<const PanelSpec> Panels() { return kPanels; }
std::span<const FreeLabelSpec> FreeLabels() { return kFreeLabels; }

const ControlSpec* FindSpec(std::string_view name) {
  const auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const ControlSpec& c) { return name == c.name; });
  return it == kCatalogue.end() ? nullptr : &*it;
}

const PanelSpec* FindPanel(std::string_view name) {
  const auto it = std::find_if(kPanels.begin(), kPanels.end(), [&](const PanelSpec& p) { return name == p.name; });
  return it == kPanels.end() ? nullptr : &*it;
}

std::span<const char* const> AmpTypes() { return kAmpTypes; }
std::span<const char* const> ReverbTypes() { return kReverbTypes; }
std::span<const char* const> ChorusNoteValues() { return kChorusNoteValues; }
std::span<const char* const> DelayNoteValues() { return kDelayNoteValues; }

}  // namespace corvan
