// The parameter catalogue: one row per control of the main window, in the window's creation
// order, saying what it edits, how its value converts, where it stands and what labels it has.
#pragma once

#include <QRgb>
#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvan {

enum class ControlKind {
  Knob,          // TAbDial
  Slider,        // TAbVSlider
  OnOffButton,   // TColor95Button, "Off" / "On"
  ModeButton,    // TColor95Button, two or three named states
  List,          // TComboBox, the item index is the device value
  NoteList,      // TComboBox, the item index + 101 is the device value
  UpDown,        // TUpDown driving the position edit
  PositionEdit,  // the read-only TEdit beside the up-down; edits no parameter of its own
  NameEdit,      // the patch-name TEdit
};

// The rule between a control's value and its device value, used forwards on a change and
// backwards on a refresh.
enum class Conversion {
  None,
  Direct,
  Offset20,
  Offset50,
  Double,
  ListIndex,
  NoteIndex,
  UpDownPosition,
  StateNumber,
  CharacterCode,
};

// The value handed to SendParam for a control value (SendParam truncates it).
double ToDevice(Conversion conversion, double controlValue);
// The control value that stands for device value v.
double FromDevice(Conversion conversion, std::int32_t deviceValue);

inline constexpr std::int32_t kNoteValueBase = 101;

enum class LabelStyle {
  Arial,          // captions, and the read-outs of the sliders
  ArialTwoLines,  // the Delay captions: fixed width, height 28, centred, wrapped
  SansSerif,      // the text read-outs of the knobs, the unit label, "BPM", "Patch Name"
  Title,          // the block titles
};

// What a read-out label says about its control's value.
enum class ReadOutRule {
  None,
  MicSetting,    // "Mic Setting: CENT" or "Mic Setting: n cm"
  Tempo,         // "BPM: n", "BPM: MIDI", "BPM: GLOBAL"
  MidFrequency,  // MidFrequencyText
  MidQ,          // MidQText
  HighCut,       // HighCutText
  LowCut,        // LowCutText
  DelayTime,     // n × 20 ms
  Milliseconds,  // n ms
  ReverbTime,    // value × 0.1 s, the locale's decimal separator
};

struct LabelSpec {
  const char* name = nullptr;  // the label's own name where code addresses it
  const char* text = nullptr;
  int left = 0;
  int top = 0;
  LabelStyle style = LabelStyle::Arial;
  int width = 0;  // two-line labels only
  constexpr bool Present() const { return text != nullptr || name != nullptr; }
};

struct ControlSpec {
  const char* name = nullptr;
  ControlKind kind = ControlKind::Knob;
  const char* panel = nullptr;
  int left = 0, top = 0, width = 0, height = 0;
  std::int32_t tag = -1;  // initial device address; -1 for controls without one

  // Knobs, sliders and the up-down: positions, the values mapped onto them, the start position.
  int lowestPosition = 0, highestPosition = 100;
  double lowestValue = 0, highestValue = 100;
  int startPosition = 0;
  Conversion conversion = Conversion::Direct;

  // What a knob or slider shows of its own value.
  bool showValue = true;
  const char* valueFormat = "##0";
  const char* unit = "";
  int changeLarge = 10;
  int bevelSpacing = 0;            // knobs: 1 on the leftmost knob of a panel
  const char* sliderName = nullptr;  // EQ sliders: drawn below the slider

  LabelSpec caption;
  LabelSpec readOut;
  ReadOutRule readOutRule = ReadOutRule::None;

  // The handler that the control's change event runs, by its name (TForm1's handler table).
  const char* handler = nullptr;
  // The note-value list whose text the handler empties after its send.
  const char* blanks = nullptr;

  // Lists: the items. Buttons: the captions of their states, state 0 first.
  std::span<const char* const> items;
  // Buttons: the state shown at start, and the state a refresh shows for a device value that
  // names none of them.
  int startState = 0;
  int otherValueState = 1;

  // Builders, so that a row reads as the layout tables do.
  constexpr ControlSpec Range(int lowest, int highest) const {
    ControlSpec c = *this;
    c.lowestPosition = lowest;
    c.highestPosition = highest;
    c.lowestValue = lowest;
    c.highestValue = highest;
    return c;
  }
  constexpr ControlSpec Values(double lowest, double highest) const {
    ControlSpec c = *this;
    c.lowestValue = lowest;
    c.highestValue = highest;
    return c;
  }
  constexpr ControlSpec Start(int position) const {
    ControlSpec c = *this;
    c.startPosition = position;
    return c;
  }
  constexpr ControlSpec Convert(Conversion conversion) const {
    ControlSpec c = *this;
    c.conversion = conversion;
    return c;
  }
  constexpr ControlSpec Handler(const char* name) const {
    ControlSpec c = *this;
    c.handler = name;
    return c;
  }
  constexpr ControlSpec Caption(const char* text, int left, int top, const char* labelName = nullptr) const {
    ControlSpec c = *this;
    c.caption = {labelName, text, left, top, LabelStyle::Arial, 0};
    return c;
  }
  // The caption in another style (two-line captions give their width).
  constexpr ControlSpec CaptionStyle(LabelStyle style, int width = 0) const {
    ControlSpec c = *this;
    c.caption.style = style;
    c.caption.width = width;
    return c;
  }
  // A text read-out beside the control in place of its value box; a knob then stands 36 high.
  constexpr ControlSpec ReadOut(ReadOutRule rule, const char* labelName, int left, int top, LabelStyle style) const {
    ControlSpec c = *this;
    c.readOutRule = rule;
    c.readOut = {labelName, nullptr, left, top, style, 0};
    c.showValue = false;
    if (c.kind == ControlKind::Knob) c.height = 36;
    return c;
  }
  constexpr ControlSpec NoValueBox() const {
    ControlSpec c = *this;
    c.showValue = false;
    return c;
  }
  constexpr ControlSpec Format(const char* format) const {
    ControlSpec c = *this;
    c.valueFormat = format;
    return c;
  }
  constexpr ControlSpec Unit(const char* unit) const {
    ControlSpec c = *this;
    c.unit = unit;
    return c;
  }
  constexpr ControlSpec Large(int step) const {
    ControlSpec c = *this;
    c.changeLarge = step;
    return c;
  }
  constexpr ControlSpec Bevel(int spacing) const {
    ControlSpec c = *this;
    c.bevelSpacing = spacing;
    return c;
  }
  constexpr ControlSpec Blanks(const char* list) const {
    ControlSpec c = *this;
    c.blanks = list;
    return c;
  }
  constexpr ControlSpec Items(std::span<const char* const> items) const {
    ControlSpec c = *this;
    c.items = items;
    return c;
  }
  constexpr ControlSpec Size(int width, int height) const {
    ControlSpec c = *this;
    c.width = width;
    c.height = height;
    return c;
  }
  constexpr ControlSpec StartState(int state) const {
    ControlSpec c = *this;
    c.startState = state;
    return c;
  }
  constexpr ControlSpec OtherValueState(int state) const {
    ControlSpec c = *this;
    c.otherValueState = state;
    return c;
  }

  bool IsKnobOrSlider() const { return kind == ControlKind::Knob || kind == ControlKind::Slider; }
  bool IsButton() const { return kind == ControlKind::OnOffButton || kind == ControlKind::ModeButton; }
  bool IsList() const { return kind == ControlKind::List || kind == ControlKind::NoteList; }
};

struct PanelSpec {
  const char* name;
  int left, top, width, height;
  QRgb colour;  // red, green, blue
  LabelSpec title;
};

// Every control, in the window's creation order (the order a refresh walks).
std::span<const ControlSpec> Catalogue();
// The nine panels, in the order the window creates them.
std::span<const PanelSpec> Panels();
// Labels that belong to no one control's caption or read-out: the unit label "ms".
struct FreeLabelSpec {
  const char* panel;
  LabelSpec label;
};
std::span<const FreeLabelSpec> FreeLabels();

// The row of a control by its exact name, or null.
const ControlSpec* FindSpec(std::string_view name);
const PanelSpec* FindPanel(std::string_view name);

// Item lists.
std::span<const char* const> AmpTypes();
std::span<const char* const> ReverbTypes();
std::span<const char* const> ChorusNoteValues();  // ChorusBPM, WAHBPM: longest note first
std::span<const char* const> DelayNoteValues();   // DelayBPM: shortest first, no "1/4"

// Colours of the window (red, green, blue).
inline constexpr QRgb kLabelColour = 0xC0C0C0;       // clSilver
inline constexpr QRgb kWindowColour = 0x000000;      // clBlack
inline constexpr QRgb kEditColour = 0xFFFFD7;        // lists and edits

}  // namespace corvan
