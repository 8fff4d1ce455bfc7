// The window's layout table: one row per control of the main window, in the window's creation
// order, keyed by the device table's id. A row says where the control stands and how it looks
// (panel, geometry, labels, fonts, scale, start state) and which handler it runs; what the
// control edits (address, conversion, device range, states, read-out) is device::Row(id).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <QRgb>
#include <span>
#include <string_view>

#include "device/Parameters.h"

namespace corvan {

// The controls of the window that edit no parameter.
enum class WindowOnly : std::uint8_t {
  None,
  tAmpPos,  // the position edit that the up-down AmpPos drives
};

// The change and click handlers of the window, by the names the design gives them. A row names
// the one its control runs. What a handler does follows from the control's kind: every knob and
// slider handler sends, rewrites its read-out label where the device row has a read-out rule, and
// empties the note-value list the row names. The buttons' rules differ by handler, and are told
// apart in one place (TForm1Buttons.cpp).
// Each handler is written once, here; the enumerators and their names follow from the list.
// clang-format off
#define CORVAN_HANDLERS(X)                                                                          \
  /* Knobs and sliders that only send (DialChange also empties a note-value list). */               \
  X(DialChange) X(CompToneValueChange) X(ChorusPreDelValueChange) X(EQValueChange)                  \
  /* The read-out handlers: send, then say in words what the value means. */                        \
  X(AmpMicSetValueChange) X(MainBMPValueChange) X(HiMidfValueChange) X(LoMidfValueChange)           \
  X(HiMidQValueChange) X(LoMidQValueChange) X(ChangeChorusHCut) X(DelayHiCutValueChange)            \
  X(RevHiCutValueChange) X(RevLoCutValueChange) X(DelayTimeValueChange) X(FineTimeValueChange)      \
  X(PreDelayValueChange) X(ReverbTimeValueChange)                                                   \
  /* Lists, the up-down and the name edit. */                                                       \
  X(AmpTypeChange) X(RevTypeChange) X(BPMChange) X(AmpPosClick) X(PatchnameChange)                  \
  /* Buttons whose next state follows from the caption. */                                         \
  X(ColButtonOnClick) X(ChorusModeClick) X(WAHModeClick) X(WAHPolarityClick)                        \
  /* The named rules: the gain by its face colour; the compressor type's captions and start         \
     values; the WAH type's captions, rebinding, start values and fourteen visibility flips; the    \
     delay type's visibility of the tap time. */                                                    \
  X(AmpGainClick) X(CompTypeClick) X(WAHTypeClick) X(DelayTypeClick)
// clang-format on

enum class Handler : std::uint8_t {
  None,  // the position edit
#define CORVAN_HANDLER_ENUMERATOR(name) name,
  CORVAN_HANDLERS(CORVAN_HANDLER_ENUMERATOR)
#undef CORVAN_HANDLER_ENUMERATOR
};
// Each handler's name, "" for None, in enumerator order.
// clang-format off
inline constexpr std::array kHandlerNames{
    "",
#define CORVAN_HANDLER_NAME(name) #name,
    CORVAN_HANDLERS(CORVAN_HANDLER_NAME)
#undef CORVAN_HANDLER_NAME
};
// clang-format on
inline constexpr std::size_t kHandlerCount = kHandlerNames.size();

// The handler's name as the design gives it ("DialChange", "WAHTypeClick", ...); "" for None.
std::string_view HandlerName(Handler handler);
// True for the fourteen read-out handlers.
constexpr bool IsReadOutHandler(Handler h) {
  return h >= Handler::AmpMicSetValueChange && h <= Handler::ReverbTimeValueChange;
}

enum class LabelStyle {
  Arial,          // captions, and the read-outs of the sliders
  ArialTwoLines,  // the Delay captions: fixed width, height 28, centred, wrapped
  SansSerif,      // the text read-outs of the knobs, the unit label, "BPM", "Patch Name"
  Title,          // the block titles
};

struct LabelSpec {
  const char* name = nullptr;  // the label's own object name, where the design gives one
  const char* text = nullptr;
  int left = 0;
  int top = 0;
  LabelStyle style = LabelStyle::Arial;
  int width = 0;  // two-line labels only
  constexpr bool Present() const { return text != nullptr || name != nullptr; }
};

// A knob stands 57 high with its value box, 36 with a read-out label in its place.
inline constexpr int kKnobHeight = 57;
inline constexpr int kReadOutKnobHeight = 36;

struct ControlSpec {
  // The parameter the control edits; none for a control of the window only.
  std::optional<device::ParamId> param;
  WindowOnly windowOnly = WindowOnly::None;
  const char* panel = nullptr;
  int left = 0, top = 0, width = 0, height = 0;

  // Knobs, sliders and the up-down: the scale (positions, and the values mapped onto them) and
  // the start position. The scale's ends convert to the device row's range.
  int lowestPosition = 0, highestPosition = 100;
  double lowestValue = 0, highestValue = 100;
  int startPosition = 0;

  int changeLarge = 10;
  int bevelSpacing = 0;              // knobs: 1 on the leftmost knob of a panel
  const char* sliderName = nullptr;  // EQ sliders: drawn below the slider
  bool unitApart = false;            // the unit stands in a label of its own, not in the value box

  LabelSpec caption;
  LabelSpec readOut;  // where the device row has a read-out rule

  Handler handler = Handler::None;
  // The note-value list whose text the handler empties after its send.
  std::optional<device::ParamId> blanks;

  // Buttons: the state shown at start.
  int startState = 0;
  // Knobs whose caption follows a mode (the device row's mode rule): the caption and the value a
  // type click gives the knob, for the mode's state 0 and 1.
  std::array<const char*, 2> modeCaption{};
  std::array<double, 2> modeStart{};

  // The join with the device table.
  bool EditsParameter() const { return param.has_value(); }
  const device::ParamRow& Device() const { return device::Row(*param); }
  const char* Name() const;
  device::Control Kind() const;
  // The tag the window gives the control: the device address; -1 for the two edits.
  std::int32_t Tag() const;
  // Lists: the items. Buttons: the captions of their states, state 0 first.
  std::span<const char* const> Items() const;
  // What a knob or slider's value box shows: "##0" or "#0.0", and the unit after it.
  const char* ValueFormat() const;
  const char* Unit() const;
  bool ShowValue() const;

  bool IsKnobOrSlider() const;
  bool IsButton() const;
  bool IsList() const;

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
  constexpr ControlSpec Runs(Handler h) const {
    ControlSpec c = *this;
    c.handler = h;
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
  // The captions and start values by mode; the caption at start is that of the mode shown.
  constexpr ControlSpec ByMode(const char* caption0, double start0, const char* caption1, double start1) const {
    ControlSpec c = *this;
    c.modeCaption = {caption0, caption1};
    c.modeStart = {start0, start1};
    return c;
  }
  // The read-out label beside the control, run by a read-out handler; a knob then stands 36 high.
  constexpr ControlSpec ReadOut(Handler h, const char* labelName, int left, int top, LabelStyle style) const {
    ControlSpec c = *this;
    c.handler = h;
    c.readOut = {labelName, nullptr, left, top, style, 0};
    if (c.height == kKnobHeight) c.height = kReadOutKnobHeight;
    return c;
  }
  constexpr ControlSpec UnitApart() const {
    ControlSpec c = *this;
    c.unitApart = true;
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
  constexpr ControlSpec Blanks(device::ParamId list) const {
    ControlSpec c = *this;
    c.blanks = list;
    return c;
  }
  constexpr ControlSpec StartState(int state) const {
    ControlSpec c = *this;
    c.startState = state;
    return c;
  }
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

// The row of a control by its exact name, or by its parameter; or null.
const ControlSpec* FindSpec(std::string_view name);
const ControlSpec* FindSpec(device::ParamId id);
const PanelSpec* FindPanel(std::string_view name);

// The WAH controls shown under Auto and hidden under Pedal, each with its caption label, in the
// order in which they are set (control, then caption).
inline constexpr std::array kWahAutoOnly{
    device::ParamId::WAHPeak, device::ParamId::WAHRate, device::ParamId::WahDepth,   device::ParamId::WAHLevel,
    device::ParamId::WAHBPM,  device::ParamId::WAHMode, device::ParamId::WAHPolarity};
// The knob shown, with its caption label, only while the delay type is Tap.
inline constexpr device::ParamId kTapOnly = device::ParamId::TapTime;

// Colours of the window (red, green, blue).
inline constexpr QRgb kLabelColour = 0xC0C0C0;   // clSilver
inline constexpr QRgb kWindowColour = 0x000000;  // clBlack
inline constexpr QRgb kEditColour = 0xFFFFD7;    // lists and edits

}  // namespace corvan
