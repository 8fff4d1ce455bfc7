// The device's language: one row for every parameter the editor edits (the 73 controls of the
// window, the 13 name characters and the algorithm field), keyed by a typed id. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/Conversions.h"

namespace corvan::device {

// The 73 editing controls of the window by their own names, in address order: each written
// once, here; the ids and the device table's names follow from the list.
// clang-format off
#define CORVAN_CONTROLS(X)                                                                      \
  /* Compressor */                                                                              \
  X(CompOn) X(CompType) X(Comp1) X(Comp2) X(CompTone) X(CompLevel)                              \
  /* WAH */                                                                                     \
  X(WAHOn) X(WAHType) X(WAHMode) X(WAHPolarity) X(WAH1) X(WAH2) X(WAHPeak) X(WAHRate) X(WAHBPM) \
  X(WahDepth) X(WAHLevel)                                                                       \
  /* Pre-Amp */                                                                                 \
  X(AmpOn) X(AmpType) X(AmpVol) X(AmpBass) X(AmpMiddle) X(AmpTreble) X(AmpPres) X(AmpMaster)    \
  X(AmpBrightOn) X(AmpGain) X(AmpMicSet) X(AmpMicLevel) X(AmpDirect) X(AmpPos)                  \
  /* EQ */                                                                                      \
  X(EQOn) X(LoEQ) X(LoMidf) X(LoMidQ) X(LoMidEQ) X(HiMidf) X(HiMidQ) X(HiMidEQ) X(HiEQ)         \
  X(EQLevel)                                                                                    \
  /* Noise suppressor */                                                                        \
  X(NSOn) X(NSTreshold) X(NSRelease)                                                            \
  /* Delay */                                                                                   \
  X(DelayOn) X(DelayType) X(DelayTime) X(DelayBPM) X(FineTime) X(TapTime) X(DelayFeedback)      \
  X(DelayHiCut) X(AbDial3)                                                                      \
  /* Chorus */                                                                                  \
  X(ChorusOn) X(ChorusMode) X(ChorusRate) X(ChorusBPM) X(ChorusDepth) X(ChorusPreDel)           \
  X(ChorusHighCut) X(ChorusLevel)                                                               \
  /* Reverb */                                                                                  \
  X(RevOn) X(RevType) X(ReverbTime) X(PreDelay) X(RevLoCut) X(RevHiCut) X(RevDens) X(RevFXLev)  \
  /* Main */                                                                                    \
  X(Patchname) X(MainLevel) X(MainBMP) X(MainFootVol)
// clang-format on

// One id per editing control of the window, in address order, then the 13 name characters
// and the algorithm field. A row's `name` is the control's own (for the characters
// "Patchname[0]" to "Patchname[12]").
enum class ParamId : std::uint8_t {
#define CORVAN_PARAM_ENUMERATOR(name) name,
  CORVAN_CONTROLS(CORVAN_PARAM_ENUMERATOR)
#undef CORVAN_PARAM_ENUMERATOR
  // The name's characters, addresses 8, 10, ..., 32, and the algorithm field at 2.
  Patchname0,
  Patchname1,
  Patchname2,
  Patchname3,
  Patchname4,
  Patchname5,
  Patchname6,
  Patchname7,
  Patchname8,
  Patchname9,
  Patchname10,
  Patchname11,
  Patchname12,
  Algorithm,
};
inline constexpr std::size_t kParamCount = static_cast<std::size_t>(ParamId::Algorithm) + 1;
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ParamId::MainFootVol) + 1;  // 73

// The name character i (0 to 12).
constexpr ParamId NameCharacter(int i) { return static_cast<ParamId>(static_cast<int>(ParamId::Patchname0) + i); }

enum class Block : std::uint8_t { Compressor, Wah, PreAmp, Eq, NoiseSuppressor, Delay, Chorus, Reverb, Main };

// The block's title as the window shows it ("Pre-Amp", "4-Band EQ", "Noise sp", ...).
std::string_view BlockTitle(Block block);
// The block's name at the head of a readable label ("Pre-Amp", "EQ", "Noise Suppressor").
std::string_view BlockName(Block block);
// The block's name where room is short, as a list of what is on ("Comp", "Amp", "NS"; Main: "").
std::string_view BlockShortName(Block block);

// What kind of control edits the parameter in the window.
enum class Control : std::uint8_t {
  Knob,
  Slider,
  OnOffButton,
  ModeButton,
  List,
  NoteList,
  UpDown,
  NameEdit,       // the patch-name edit: the whole name, 13 parameters (not itself a parameter)
  NameCharacter,  // one character of the name
  Field,          // the algorithm field: no control
  PositionEdit,   // the read-only edit the up-down AmpPos drives: the window's own, in no row here
};

// What a read-out label beside a control says about the device value.
enum class ReadOutRule : std::uint8_t {
  None,          // the control shows its value itself (value box), or has states or items
  MicSetting,    // "Mic Setting: CENT" or "Mic Setting: n cm"
  Tempo,         // "BPM: n", "BPM: MIDI", "BPM: GLOBAL"
  MidFrequency,  // MidFrequencyText
  MidQ,          // MidQText
  HighCut,       // HighCutText
  LowCut,        // LowCutText
  DelayTime,     // n × 20 ms
  Milliseconds,  // n ms
  ReverbTime,    // n × 0.1 s, the decimal separator passed in
};

// Where a parameter's address or label follows another parameter's value.
enum class ModeRule : std::uint8_t {
  None,
  CompressorLabels,  // Comp1, Comp2: labels[0] for Comp, labels[1] for Limiter
  WahAddress,        // WAH1, WAH2: `address` and labels[0] for Pedal, `otherAddress` and labels[1] for Auto
  WahAutoOnly,       // WAHMode, WAHPolarity: the address means this parameter only for Auto
};

inline constexpr std::int32_t kNoAddress = -1;

struct ParamRow {
  ParamId id;
  const char* name;  // the control's name: AmpVol, ..., Patchname[0], Algorithm
  Block block;
  Control control;
  // The readable label; labels[1] differs only for the mode-dependent captions.
  const char* labels[2];
  ModeRule mode;
  std::int32_t address;       // the form's initial tag (WAH1 180, WAH2 182); the name edit: 8
  std::int32_t otherAddress;  // WAH1 184, WAH2 186; else kNoAddress
  std::int32_t deviceMin;     // the device values the control produces
  std::int32_t deviceMax;
  Conversion conversion;
  std::int32_t defaultValue;  // the default patch's device value
  // Buttons: the captions of the states, state 0 first. Lists: the items, item 0 first.
  std::span<const char* const> names;
  // Buttons: the state a device value naming none of them shows (on/off: any v != 0 is "On").
  int otherState;
  ReadOutRule readOut;
  int decimals;      // the value box: 0 ("##0") or 1 ("#0.0")
  const char* unit;  // appended after a space to the value box's text; "" for none
  // A knob and the note-value list sharing its address point at each other; else the row's own id.
  ParamId shares;
};

// Every row, in ParamId order (Row(id) is Table()[id]).
std::span<const ParamRow> Table();
const ParamRow& Row(ParamId id);

// The row by its exact name (Patchname[3] included), or nothing.
std::optional<ParamId> FindParam(std::string_view name);

// Item lists of the lists and note-value lists.
std::span<const char* const> AmpTypes();
std::span<const char* const> ReverbTypes();
std::span<const char* const> ChorusNoteValues();  // ChorusBPM, WAHBPM: longest note first
std::span<const char* const> DelayNoteValues();   // DelayBPM: shortest first, no "1/4"

// The button that switches the block on and off (CompOn, ..., RevOn); nothing for Main.
std::optional<ParamId> BlockSwitch(Block block);

// True when the WAH type's device value selects Auto (any value but 0, as a refresh reads it).
constexpr bool WahIsAuto(std::int32_t wahType) { return wahType != 0; }
// True when the compressor type's device value selects Limiter (only 1; others read as Comp).
constexpr bool CompIsLimiter(std::int32_t compType) { return compType == 1; }

}  // namespace corvan::device
