// The device table: every parameter the editor edits, with its address, range, conversion,
// default, states or items and read-out. The only place where a parameter's address is written.
#include "device/Parameters.h"

#include <algorithm>
#include <array>

#include "protocol/PatchSession.h"

namespace corvan::device {

namespace {

using P = ParamId;
using B = Block;
using K = Control;
using C = Conversion;
using R = ReadOutRule;

// The position is the stored value, so the order must not change: AmpType's default 1 is "CLEAN
// TWIN". The length sets the highest value, here 17.
constexpr std::array<const char*, 18> kAmpTypes{
    "JC-120",      "CLEAN TWIN", "CRUNCH",      "MATCH DRIVE",   "VO DRIVE",   "BLUES",
    "BG LEAD",     "MS1959 (I)", "MS1959 (II)", "MS1959 (I+II)", "SLDN LEAD",  "METAL 5150",
    "METAL DRIVE", "AC.GUITAR",  "OD-1",        "OD-2 TURBO",    "DISTORTION", "FUZZ"};
// Stored by position like the amp types; RevType's default 2 is "HALL 1".
constexpr std::array<const char*, 5> kReverbTypes{"ROOM 1", "ROOM 2", "HALL 1", "HALL 2", "PLATE"};
// Used by both the WAH and the chorus list, longest note first. An entry's device value is
// kNoteValueBase plus its position, so "4.0" is the base itself and "1/4" the base + 12.
constexpr std::array<const char*, 13> kChorusNoteValues{"4.0", "3.0", "8/3", "2.0", "1.5", "4/3", "1.0",
                                                        "3/4", "2/3", "1/2", "3/8", "1/3", "1/4"};
// Runs the other way from the chorus list, shortest first, and lacks "1/4". The two cannot stand
// in for each other: position 0 is "1/3" here and "4.0" there.
constexpr std::array<const char*, 12> kDelayNoteValues{"1/3", "3/8", "1/2", "2/3", "3/4", "1.0",
                                                       "4/3", "1.5", "2.0", "8/3", "3.0", "4.0"};

// In this and the following state lists the position is the stored state number, so 0 is Off and 1
// is On.
constexpr std::array<const char*, 2> kOffOn{"Off", "On"};
constexpr std::array<const char*, 3> kGainStates{"Low", "Mid", "High"};
constexpr std::array<const char*, 2> kCompTypes{"Comp", "Limiter"};
constexpr std::array<const char*, 2> kChorusModes{"Mono", "Stereo"};
// WAHType's default 1 therefore means Auto, the type under which WAHMode and WAHPolarity have an
// address.
constexpr std::array<const char*, 2> kWahTypes{"Pedal", "Auto"};
constexpr std::array<const char*, 2> kWahModes{"LPF", "BPF"};
constexpr std::array<const char*, 2> kWahPolarities{"Down", "Up"};
constexpr std::array<const char*, 2> kDelayTypes{"Single", "Tap"};

// The default patch's name; the rest of the 13 characters are spaces.
constexpr std::string_view kDefaultName = "INIT PATCH";

// Each row's name: the control's own, as the id list spells it; the characters' by their index.
// clang-format off
constexpr std::array<const char*, kParamCount> kNames{
#define CORVAN_PARAM_NAME(name) #name,
    CORVAN_CONTROLS(CORVAN_PARAM_NAME)
#undef CORVAN_PARAM_NAME
    "Patchname[0]", "Patchname[1]", "Patchname[2]", "Patchname[3]", "Patchname[4]", "Patchname[5]", "Patchname[6]",
    "Patchname[7]", "Patchname[8]", "Patchname[9]", "Patchname[10]", "Patchname[11]", "Patchname[12]",
    "Algorithm"};
// clang-format on

constexpr ParamRow Base(P id, B block, K control, const char* label, std::int32_t address, std::int32_t lowest,
                        std::int32_t highest, C conversion, std::int32_t defaultValue) {
  // Fills in every field with a neutral value, so that the builders below only change what sets
  // their kind of row apart.
  ParamRow r{};
  r.id = id;
  // Taken by position, so kNames must keep the order of ParamId.
  r.name = kNames[static_cast<std::size_t>(id)];
  r.block = block;
  r.control = control;
  // Both labels start out the same; Labels replaces the second where the mode changes the wording.
  r.labels[0] = label;
  r.labels[1] = label;
  r.mode = ModeRule::None;
  r.address = address;
  // Only WAH1 and WAH2 get a second address, set in their own table entries.
  r.otherAddress = kNoAddress;
  r.deviceMin = lowest;
  r.deviceMax = highest;
  r.conversion = conversion;
  r.defaultValue = defaultValue;
  r.otherState = 0;
  r.readOut = R::None;
  r.decimals = 0;
  r.unit = "";
  // A row that shares its address with no other names itself here.
  r.shares = id;
  return r;
}

// A knob sending its value unchanged; most of them run 0 to 100.
constexpr ParamRow Knob(P id, B block, const char* label, std::int32_t address, std::int32_t defaultValue,
                        std::int32_t highest = 100) {
  // The lowest value is fixed at 0; a knob that starts elsewhere, such as ReverbTime at 1, or
  // converts its value, such as CompTone, is built with Base instead.
  return Base(id, block, K::Knob, label, address, 0, highest, C::Direct, defaultValue);
}
// A slider sends its value + 20: device values 0 to 40 for the EQ gains.
constexpr ParamRow Slider(P id, B block, const char* label, std::int32_t address, std::int32_t defaultValue,
                          std::int32_t lowest = 0, std::int32_t highest = 40) {
  // The limits and the default are device values, not slider positions. An EQ gain's default of 20
  // is position 0, and the tempo's 40 to 252 are positions 20 to 232.
  return Base(id, block, K::Slider, label, address, lowest, highest, C::Offset20, defaultValue);
}
// The default is a state number too: 1 for AmpOn, 0 for the other switches.
constexpr ParamRow OnOff(P id, B block, const char* label, std::int32_t address, std::int32_t defaultValue) {
  ParamRow r = Base(id, block, K::OnOffButton, label, address, 0, 1, C::StateNumber, defaultValue);
  r.names = kOffOn;
  r.otherState = 1;
  return r;
}
// The other state is given per row because it follows no common rule: 0 for CompType, 1 for
// WAHType, 2 for AmpGain.
constexpr ParamRow Mode(P id, B block, const char* label, std::int32_t address, std::int32_t defaultValue,
                        std::span<const char* const> states, int otherState) {
  // The highest state comes from the list, so names and range cannot drift apart: the three gain
  // states give 0 to 2.
  ParamRow r = Base(id, block, K::ModeButton, label, address, 0, static_cast<std::int32_t>(states.size()) - 1,
                    C::StateNumber, defaultValue);
  r.names = states;
  r.otherState = otherState;
  return r;
}
constexpr ParamRow List(P id, B block, const char* label, std::int32_t address, std::int32_t defaultValue,
                        std::span<const char* const> items) {
  // The range follows the number of items: 5 reverb types give 0 to 4.
  ParamRow r = Base(id, block, K::List, label, address, 0, static_cast<std::int32_t>(items.size()) - 1, C::ListIndex,
                    defaultValue);
  r.names = items;
  return r;
}
// A note-value list shares its address, and so the default, with its knob.
constexpr ParamRow NoteList(P id, B block, const char* label, std::int32_t address, std::int32_t defaultValue,
                            std::span<const char* const> items, P knob) {
  // The range starts at kNoteValueBase, so a stored value maps to a note by subtracting the base.
  // The default has to equal the knob's, because both rows describe the same place in memory and
  // it can hold only one.
  ParamRow r = Base(id, block, K::NoteList, label, address, kNoteValueBase,
                    kNoteValueBase + static_cast<std::int32_t>(items.size()) - 1, C::NoteIndex, defaultValue);
  r.names = items;
  // One half of a two-way link: the knob's row must name this list in turn through Sharing, as
  // WAHRate does with WAHBPM.
  r.shares = knob;
  return r;
}
// Builds the row of one name character; i must be 0 to 12, the range of the label list.
constexpr ParamRow NameRow(int i) {
  constexpr std::array<const char*, 13> kLabels{
      "Patch Name character 1", "Patch Name character 2",  "Patch Name character 3",  "Patch Name character 4",
      "Patch Name character 5", "Patch Name character 6",  "Patch Name character 7",  "Patch Name character 8",
      "Patch Name character 9", "Patch Name character 10", "Patch Name character 11", "Patch Name character 12",
      "Patch Name character 13"};
  const auto at = static_cast<std::size_t>(i);
  // "INIT PATCH" has ten characters, so rows 0 to 9 take theirs and rows 10 to 12 a space. The
  // cast keeps a character above 127 from turning into a negative code.
  const std::int32_t code = at < kDefaultName.size() ? static_cast<unsigned char>(kDefaultName[at]) : ' ';
  // Each code takes two nibbles, hence the step of 2: character 12 lies at kPatchNameAddress + 24.
  // Two nibbles hold 0 to 255, which is the whole range allowed.
  return Base(device::NameCharacter(i), B::Main, K::NameCharacter, kLabels[at], kPatchNameAddress + 2 * i, 0, 255,
              C::CharacterCode, code);
}

// This and the next three functions take a row by value and return the changed copy, so they can
// be nested around a builder inside the constant table.
constexpr ParamRow With(ParamRow r, R rule) {
  r.readOut = rule;
  return r;
}
// Names the note list that writes to this knob's address; NoteList sets the link back.
constexpr ParamRow Sharing(ParamRow r, P list) {
  r.shares = list;
  return r;
}
// The mode rule says when the second label or address applies. WAHMode and WAHPolarity pass the
// same label twice, since they need only the rule.
constexpr ParamRow Labels(ParamRow r, ModeRule mode, const char* other) {
  r.mode = mode;
  r.labels[1] = other;
  return r;
}
// Serves the rows whose read-out needs no rule of its own, such as the EQ gains in dB.
constexpr ParamRow Unit(ParamRow r, const char* unit) {
  r.unit = unit;
  return r;
}

// The rows stand in ParamId order, because Row finds them by position; a new parameter needs its
// id, its name and its row at the same place. Addresses are even, as each value takes two nibbles,
// and one address may serve several rows: a rate knob and its note list, or WAHMode and the WAH1
// knob at 180. Shared addresses with the same meaning need the same default.
constexpr std::array kTable{
    // Compressor
    OnOff(P::CompOn, B::Compressor, "Compressor On", 164, 0),
    Mode(P::CompType, B::Compressor, "Compressor Type", 166, 0, kCompTypes, 0),
    Labels(Knob(P::Comp1, B::Compressor, "Compressor Sustain", 168, 50), ModeRule::CompressorLabels,
           "Compressor Threshold"),
    Labels(Knob(P::Comp2, B::Compressor, "Compressor Attack", 170, 50), ModeRule::CompressorLabels,
           "Compressor Release"),
    Base(P::CompTone, B::Compressor, K::Knob, "Compressor Tone", 172, 0, 100, C::Offset50, 50),
    Knob(P::CompLevel, B::Compressor, "Compressor Level", 174, 50),

    // WAH. The type at 178 decides what 180 to 186 mean.
    OnOff(P::WAHOn, B::Wah, "WAH On", 176, 0),
    Mode(P::WAHType, B::Wah, "WAH Type", 178, 1, kWahTypes, 1),
    Labels(Mode(P::WAHMode, B::Wah, "WAH Mode", 180, 1, kWahModes, 1), ModeRule::WahAutoOnly, "WAH Mode"),
    Labels(Mode(P::WAHPolarity, B::Wah, "WAH Polarity", 182, 1, kWahPolarities, 1), ModeRule::WahAutoOnly,
           "WAH Polarity"),
    [] {
      // The knob sits at 180 for the Pedal type. Under Auto that address belongs to WAHMode, so
      // the knob moves to 184 and is labelled "WAH Sens".
      ParamRow r = Labels(Knob(P::WAH1, B::Wah, "WAH Pedal", 180, 50), ModeRule::WahAddress, "WAH Sens");
      r.otherAddress = 184;
      return r;
    }(),
    [] {
      // The same arrangement two addresses on: 182 for Pedal, and 186 for Auto, where WAHPolarity
      // holds 182.
      ParamRow r = Labels(Knob(P::WAH2, B::Wah, "WAH Level", 182, 50), ModeRule::WahAddress, "WAH Freq");
      r.otherAddress = 186;
      return r;
    }(),
    Knob(P::WAHPeak, B::Wah, "WAH Peak", 188, 50),
    Sharing(Knob(P::WAHRate, B::Wah, "WAH Rate", 190, 50), P::WAHBPM),
    NoteList(P::WAHBPM, B::Wah, "WAH BPM", 190, 50, kChorusNoteValues, P::WAHRate),
    Knob(P::WahDepth, B::Wah, "WAH Depth", 192, 50),
    Knob(P::WAHLevel, B::Wah, "WAH Level", 194, 50),

    // Pre-Amp
    OnOff(P::AmpOn, B::PreAmp, "Pre-Amp On", 196, 1),
    List(P::AmpType, B::PreAmp, "Pre-Amp Type", 198, 1, kAmpTypes),
    Knob(P::AmpVol, B::PreAmp, "Pre-Amp Volume", 200, 50),
    Knob(P::AmpBass, B::PreAmp, "Pre-Amp Bass", 202, 50),
    Knob(P::AmpMiddle, B::PreAmp, "Pre-Amp Middle", 204, 50),
    Knob(P::AmpTreble, B::PreAmp, "Pre-Amp Treble", 206, 50),
    Knob(P::AmpPres, B::PreAmp, "Pre-Amp Presence", 208, 50),
    Knob(P::AmpMaster, B::PreAmp, "Pre-Amp Master", 210, 50),
    OnOff(P::AmpBrightOn, B::PreAmp, "Pre-Amp Bright", 212, 0),
    Mode(P::AmpGain, B::PreAmp, "Pre-Amp Gain", 214, 0, kGainStates, 2),
    With(Slider(P::AmpMicSet, B::PreAmp, "Pre-Amp Mic Setting", 216, 0, 0, 10), R::MicSetting),
    Knob(P::AmpMicLevel, B::PreAmp, "Pre-Amp Mic Level", 218, 100),
    Knob(P::AmpDirect, B::PreAmp, "Pre-Amp Direct", 220, 0),
    Base(P::AmpPos, B::PreAmp, K::UpDown, "Pre-Amp FX Position", 222, 0, 8, C::UpDownPosition, 0),

    // EQ: a clean, flat equaliser by default
    OnOff(P::EQOn, B::Eq, "EQ On", 224, 0),
    Unit(Slider(P::LoEQ, B::Eq, "EQ Lo-EQ", 226, 20), "dB"),
    With(Slider(P::LoMidf, B::Eq, "EQ Lo-M-f", 228, 6, 0, 20), R::MidFrequency),
    With(Slider(P::LoMidQ, B::Eq, "EQ Lo-M-Q", 230, 1, 0, 5), R::MidQ),
    Unit(Slider(P::LoMidEQ, B::Eq, "EQ Lo-M-EQ", 232, 20), "dB"),
    With(Slider(P::HiMidf, B::Eq, "EQ Hi-M-f", 234, 13, 0, 20), R::MidFrequency),
    With(Slider(P::HiMidQ, B::Eq, "EQ Hi-M-Q", 236, 1, 0, 5), R::MidQ),
    Unit(Slider(P::HiMidEQ, B::Eq, "EQ Hi-M-EQ", 238, 20), "dB"),
    Unit(Slider(P::HiEQ, B::Eq, "EQ Hi-EQ", 240, 20), "dB"),
    Unit(Slider(P::EQLevel, B::Eq, "EQ Level", 242, 20), "dB"),

    // Noise suppressor
    OnOff(P::NSOn, B::NoiseSuppressor, "Noise Suppressor On", 244, 0),
    // NSTreshold, AbDial3 and MainBMP are the original program's names (kept: docs/architecture.md);
    // the label, which people read, is spelt right.
    Knob(P::NSTreshold, B::NoiseSuppressor, "Noise Suppressor Threshold", 246, 50),
    Knob(P::NSRelease, B::NoiseSuppressor, "Noise Suppressor Release", 248, 50),

    // Delay
    OnOff(P::DelayOn, B::Delay, "Delay On", 300, 0),
    Mode(P::DelayType, B::Delay, "Delay Type", 302, 0, kDelayTypes, 1),
    Sharing(With(Knob(P::DelayTime, B::Delay, "Delay Time", 304, 20, 90), R::DelayTime), P::DelayBPM),
    NoteList(P::DelayBPM, B::Delay, "Delay BPM", 304, 20, kDelayNoteValues, P::DelayTime),
    With(Knob(P::FineTime, B::Delay, "Delay Fine Time", 306, 0, 20), R::Milliseconds),
    Unit(Knob(P::TapTime, B::Delay, "Delay Tap Time", 308, 100), "%"),
    Knob(P::DelayFeedback, B::Delay, "Delay Feed back", 310, 30),
    With(Knob(P::DelayHiCut, B::Delay, "Delay High Cut", 312, 9, 9), R::HighCut),
    Knob(P::AbDial3, B::Delay, "Delay FX Level", 314, 50, 120),

    // Chorus
    OnOff(P::ChorusOn, B::Chorus, "Chorus On", 316, 0),
    Mode(P::ChorusMode, B::Chorus, "Chorus Mode", 318, 0, kChorusModes, 1),
    Sharing(Knob(P::ChorusRate, B::Chorus, "Chorus Rate", 320, 50), P::ChorusBPM),
    NoteList(P::ChorusBPM, B::Chorus, "Chorus BPM", 320, 50, kChorusNoteValues, P::ChorusRate),
    Knob(P::ChorusDepth, B::Chorus, "Chorus Depth", 322, 50),
    [] {
      // Base leaves the decimals at 0, so the one decimal of this read-out is set by hand.
      ParamRow r = Unit(Base(P::ChorusPreDel, B::Chorus, K::Knob, "Chorus PreDelay", 324, 0, 80, C::Double, 4), "ms");
      r.decimals = 1;
      return r;
    }(),
    With(Knob(P::ChorusHighCut, B::Chorus, "Chorus High Cut", 326, 9, 9), R::HighCut),
    Knob(P::ChorusLevel, B::Chorus, "Chorus FX Level", 328, 50),

    // Reverb
    OnOff(P::RevOn, B::Reverb, "Reverb On", 332, 0),
    List(P::RevType, B::Reverb, "Reverb Type", 334, 2, kReverbTypes),
    With(Base(P::ReverbTime, B::Reverb, K::Knob, "Reverb Time", 336, 1, 100, C::Direct, 20), R::ReverbTime),
    With(Knob(P::PreDelay, B::Reverb, "Reverb PreDelay", 338, 20), R::Milliseconds),
    With(Knob(P::RevLoCut, B::Reverb, "Reverb Low Cut", 340, 0, 9), R::LowCut),
    With(Knob(P::RevHiCut, B::Reverb, "Reverb High Cut", 342, 7, 9), R::HighCut),
    Knob(P::RevDens, B::Reverb, "Reverb Density", 344, 10, 10),
    Knob(P::RevFXLev, B::Reverb, "Reverb FX Level", 346, 30),

    // Main: the name edit stands for the 13 characters below; tempo 120.
    Base(P::Patchname, B::Main, K::NameEdit, "Main Patch Name", kPatchNameAddress, 0, 255, C::CharacterCode, ' '),
    Knob(P::MainLevel, B::Main, "Main Level", 350, 100),
    With(Slider(P::MainBMP, B::Main, "Main Tempo", 352, 120, 40, 252), R::Tempo),
    Knob(P::MainFootVol, B::Main, "Main Foot Vol", 354, 100),

    NameRow(0),
    NameRow(1),
    NameRow(2),
    NameRow(3),
    NameRow(4),
    NameRow(5),
    NameRow(6),
    NameRow(7),
    NameRow(8),
    NameRow(9),
    NameRow(10),
    NameRow(11),
    NameRow(12),
    // The editor accepts only patches whose algorithm field holds 0.
    Base(P::Algorithm, B::Main, K::Field, "Algorithm", kAlgorithmAddress, 0, 255, C::Direct, 0),
};

// Catches a row left out or entered twice, before the order check below compares positions.
static_assert(kTable.size() == kParamCount);
// Row does not compare ids, so two swapped rows would quietly send values to each other's address;
// this stops the build instead.
static_assert(
    [] {
      for (std::size_t i = 0; i < kTable.size(); ++i)
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
      return true;
    }(),
    "the table is in ParamId order");

}  // namespace

// The table is a constant with static lifetime, so the span and references to its rows stay valid
// for the whole run.
std::span<const ParamRow> Table() { return kTable; }
// Indexes without a range check: id must be one of the table's ids, not a number cast to ParamId.
const ParamRow& Row(ParamId id) { return kTable[static_cast<std::size_t>(id)]; }

// Exact match, case included. An unknown name gives an empty result instead of an error, which
// leaves the refusal to the caller.
std::optional<ParamId> FindParam(std::string_view name) {
  // With a string_view on one side, == compares the characters, not the pointers.
  const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const ParamRow& r) { return name == r.name; });
  if (it == kTable.end()) return std::nullopt;
  return it->id;
}

// In this list and the reverb types, item i stands for device value i; in the two note lists after
// them it stands for kNoteValueBase + i.
std::span<const char* const> AmpTypes() { return kAmpTypes; }
std::span<const char* const> ReverbTypes() { return kReverbTypes; }
std::span<const char* const> ChorusNoteValues() { return kChorusNoteValues; }
std::span<const char* const> DelayNoteValues() { return kDelayNoteValues; }

std::string_view BlockTitle(Block block) {
  // Without a default label, a compiler that checks switches over enums can point out a block
  // added later. The return after the switch covers a value outside the enum.
  switch (block) {
    case B::Compressor: return "Compressor";
    case B::Wah: return "WAH";
    case B::PreAmp: return "Pre-Amp";
    case B::Eq: return "4-Band EQ";
    case B::NoiseSuppressor: return "Noise sp";
    case B::Delay: return "Delay";
    case B::Chorus: return "Chorus";
    case B::Reverb: return "Reverb";
    case B::Main: return "Main";
  }
  return {};
}

// Differs from BlockTitle for two blocks only, where the title is "4-Band EQ" or the shortened
// "Noise sp"; any other block, a new one included, takes its title.
std::string_view BlockName(Block block) {
  switch (block) {
    case B::Eq: return "EQ";
    case B::NoiseSuppressor: return "Noise Suppressor";
    default: return BlockTitle(block);
  }
}

std::string_view BlockShortName(Block block) {
  switch (block) {
    case B::Compressor: return "Comp";
    case B::Wah: return "WAH";
    case B::PreAmp: return "Amp";
    case B::Eq: return "EQ";
    case B::NoiseSuppressor: return "NS";
    case B::Delay: return "Delay";
    case B::Chorus: return "Chorus";
    case B::Reverb: return "Reverb";
    // Main has no short form, so callers must be ready for an empty text here.
    case B::Main: return "";
  }
  return {};
}

// The result must be tested before use, because Main cannot be switched off and has no such
// parameter. The ids returned are those of the rows built with OnOff, except AmpBrightOn, which
// switches no block.
std::optional<ParamId> BlockSwitch(Block block) {
  switch (block) {
    case B::Compressor: return P::CompOn;
    case B::Wah: return P::WAHOn;
    case B::PreAmp: return P::AmpOn;
    case B::Eq: return P::EQOn;
    case B::NoiseSuppressor: return P::NSOn;
    case B::Delay: return P::DelayOn;
    case B::Chorus: return P::ChorusOn;
    case B::Reverb: return P::RevOn;
    case B::Main: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace corvan::device
