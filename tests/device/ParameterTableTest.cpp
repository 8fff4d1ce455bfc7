// The device table as data: the census of rows and addresses, the ranges the conversions give,
// the defaults, and the texts of the read-outs, states and items.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "device/Parameters.h"
#include "device/Texts.h"
#include "tests/support/CatalogueFacts.h"

namespace corvan::device {
namespace {

using namespace corvan::testing;

// Checks the device table row by row and then through the functions that read it. Walks over
// Table() tie each name to its id and collect control kinds and addresses, which are compared with
// the expected counts. Parameterized cases then run a row's conversion in both directions and ask
// Text for the wording of a raw device value, including values outside the row's range. The
// remaining tests call the text tables directly and read the labels, some of which depend on a
// mode argument. The tests share no state, so they can run in any order.
TEST(ParameterTable, HasARowPerControlPlusTheNameAndTheAlgorithm) {
  std::map<Control, int> count;
  std::set<std::string> names;
  for (const ParamRow& row : Table()) {
    ++count[row.control];
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(FindParam(row.name), row.id) << row.name;
    // Compares addresses, not contents: Row must hand out the table's own element for an id, so a
    // copy or a row filed under another id fails here.
    EXPECT_EQ(&Row(row.id), &row);
  }
  EXPECT_EQ(count[Control::Knob], kKnobs);
  EXPECT_EQ(count[Control::Slider], kSliders);
  EXPECT_EQ(count[Control::OnOffButton], kOnOffButtons);
  EXPECT_EQ(count[Control::ModeButton], kModeButtons);
  EXPECT_EQ(count[Control::List], kLists);
  EXPECT_EQ(count[Control::NoteList], kNoteLists);
  EXPECT_EQ(count[Control::UpDown], kUpDowns);
  EXPECT_EQ(count[Control::NameEdit], kNameEdits);
  // Thirteen characters are indexed 0 to 12, which is why the last one is looked up below as
  // NameCharacter(12).
  EXPECT_EQ(count[Control::NameCharacter], 13);
  EXPECT_EQ(count[Control::Field], 1);
  EXPECT_EQ(kControlCount, std::size_t(kControls));
  EXPECT_EQ(Row(NameCharacter(12)).name, std::string("Patchname[12]"));
  EXPECT_EQ(Row(NameCharacter(12)).address, 32);
  EXPECT_EQ(Row(ParamId::Algorithm).address, 2);
}

TEST(ParameterTable, ControlsEditTheirAddresses) {
  std::set<std::int32_t> addresses;
  for (const ParamRow& row : Table()) {
    // The name and the algorithm are left out of the range check and of the count at the end; the
    // algorithm, for one, sits at address 2.
    if (row.control == Control::NameEdit || row.control == Control::NameCharacter || row.control == Control::Field)
      continue;
    // A value takes two nibbles, the high one at the even address and the low one right after it,
    // so an odd address would straddle two values.
    EXPECT_EQ(row.address % 2, 0) << row.name;
    EXPECT_GE(row.address, kFirstControlAddress) << row.name;
    EXPECT_LE(row.address, kLastControlAddress) << row.name;
    // A set, so a knob and a list that share an address count once: WAHRate and WAHBPM add a
    // single entry.
    addresses.insert(row.address);
    // A row with a second address, such as WAH1 with 184, contributes both to the count.
    if (row.otherAddress != kNoAddress) addresses.insert(row.otherAddress);
  }
  EXPECT_EQ(addresses.size(), std::size_t(kControlAddresses));
  EXPECT_EQ(Row(ParamId::WAH1).otherAddress, 184);
  EXPECT_EQ(Row(ParamId::WAH2).otherAddress, 186);
  // The shared addresses point both ways.
  for (auto [knob, list] : {std::pair{ParamId::WAHRate, ParamId::WAHBPM},
                            {ParamId::DelayTime, ParamId::DelayBPM},
                            {ParamId::ChorusRate, ParamId::ChorusBPM}}) {
    // One address holds either the knob's number or a list item. For DelayTime, 0 to 90 is the
    // knob and 101 to 112 is the list.
    EXPECT_EQ(Row(knob).shares, list);
    EXPECT_EQ(Row(list).shares, knob);
    EXPECT_EQ(Row(knob).address, Row(list).address);
  }
}

// The ends of one control, given twice: as device values and as the numbers on the control.
// CompTone runs from -50 to 50 on the control and from 0 to 100 in the device.
struct RangeCase {
  ParamId id;
  std::int32_t lowest, highest;
  double lowestShown, highestShown;
};
class DeviceRange : public ::testing::TestWithParam<RangeCase> {};
// The row's limits and its conversion are separate fields that must agree, so both are held
// against the same ends. Changing one without the other fails here.
TEST_P(DeviceRange, IsWhatTheControlsEndsSend) {
  const RangeCase c = GetParam();
  const ParamRow& row = Row(c.id);
  EXPECT_EQ(row.deviceMin, c.lowest);
  EXPECT_EQ(row.deviceMax, c.highest);
  EXPECT_EQ(ToDevice(row.conversion, c.lowestShown), c.lowest);
  EXPECT_EQ(ToDevice(row.conversion, c.highestShown), c.highest);
  // The upper end shows a wrong factor as well as a wrong offset: ChorusPreDel 80 must come back
  // as 40, while 0 would stay 0 under any factor. The doubles can be compared exactly because
  // these ends are whole numbers.
  EXPECT_EQ(FromDevice(row.conversion, c.highest), c.highestShown);
}
// Some rows add an offset (MainBMP 232 + 20 = 252), ChorusPreDel has a factor (40 * 2 = 80), and
// others such as AbDial3 pass the number through. The note lists start at 101, so item 12 of
// ChorusBPM is 113, while DelayBPM ends one earlier at 112.
INSTANTIATE_TEST_SUITE_P(
    Ends, DeviceRange,
    ::testing::Values(RangeCase{ParamId::CompTone, 0, 100, -50, 50}, RangeCase{ParamId::LoEQ, 0, 40, -20, 20},
                      RangeCase{ParamId::HiMidQ, 0, 5, -20, -15}, RangeCase{ParamId::MainBMP, 40, 252, 20, 232},
                      RangeCase{ParamId::ChorusPreDel, 0, 80, 0, 40}, RangeCase{ParamId::AmpMicSet, 0, 10, -20, -10},
                      RangeCase{ParamId::ReverbTime, 1, 100, 1, 100}, RangeCase{ParamId::AbDial3, 0, 120, 0, 120},
                      RangeCase{ParamId::DelayTime, 0, 90, 0, 90}, RangeCase{ParamId::ChorusBPM, 101, 113, 0, 12},
                      RangeCase{ParamId::DelayBPM, 101, 112, 0, 11}, RangeCase{ParamId::AmpType, 0, 17, 0, 17},
                      RangeCase{ParamId::AmpGain, 0, 2, 0, 2}, RangeCase{ParamId::AmpPos, 0, 8, 0, 8}));

// The value is the raw device value, not the number on the control, so CompTone 0 expects the text
// -50.
struct TextCase {
  ParamId id;
  std::int32_t value;
  const char* text;
};
class ShownText : public ::testing::TestWithParam<TextCase> {};
// Text looks at the value as well as the parameter where an address is shared. DelayTime 107 is
// item 6 of its list and reads 4/3, but 113 is past the list's end at 112 and falls back to the
// knob's rule, 113 * 20 = 2260 ms.
TEST_P(ShownText, IsWhatTheWindowShows) {
  const TextCase c = GetParam();
  EXPECT_EQ(Text(c.id, c.value), c.text) << Row(c.id).name << " = " << c.value;
}
// DelayTime counts steps of 20 ms, so 90 gives 1800 ms, and ReverbTime counts tenths, so 1 gives
// 0.1 s. MainBMP reads as a number up to 250, then 251 and 252 read as words. RevLoCut 12 lies
// past its table and gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    ReadOuts, ShownText,
    ::testing::Values(TextCase{ParamId::AmpMicSet, 0, "Mic Setting: CENT"},
                      TextCase{ParamId::AmpMicSet, 1, "Mic Setting: 1 cm"},
                      TextCase{ParamId::AmpMicSet, 10, "Mic Setting: 10 cm"}, TextCase{ParamId::MainBMP, 40, "BPM: 40"},
                      TextCase{ParamId::MainBMP, 250, "BPM: 250"}, TextCase{ParamId::MainBMP, 251, "BPM: MIDI"},
                      TextCase{ParamId::MainBMP, 252, "BPM: GLOBAL"}, TextCase{ParamId::HiMidf, 0, "100 Hz"},
                      TextCase{ParamId::HiMidf, 10, "1.0 kHz"}, TextCase{ParamId::LoMidf, 20, "10.0 kHz"},
                      TextCase{ParamId::HiMidQ, 5, "16"}, TextCase{ParamId::LoMidQ, 0, "0.5"},
                      TextCase{ParamId::ChorusHighCut, 9, "FLAT"}, TextCase{ParamId::DelayHiCut, 0, "700 Hz"},
                      TextCase{ParamId::RevLoCut, 9, "800 Hz"}, TextCase{ParamId::RevLoCut, 12, ""},
                      TextCase{ParamId::DelayTime, 90, "1800 ms"}, TextCase{ParamId::FineTime, 20, "20 ms"},
                      TextCase{ParamId::PreDelay, 100, "100 ms"}, TextCase{ParamId::ReverbTime, 1, "0.1 s"},
                      TextCase{ParamId::ReverbTime, 100, "10.0 s"}));
// The boxes undo the conversion: ChorusPreDel 5 / 2 = 2.5 ms and LoEQ 20 - 20 = 0 dB. AmpVol 200
// is beyond what the control reaches, yet it is shown as it is and not clamped.
INSTANTIATE_TEST_SUITE_P(ValueBoxes, ShownText,
                         ::testing::Values(TextCase{ParamId::AmpVol, 50, "50"}, TextCase{ParamId::CompTone, 0, "-50"},
                                           TextCase{ParamId::CompTone, 50, "0"},
                                           TextCase{ParamId::ChorusPreDel, 5, "2.5 ms"},
                                           TextCase{ParamId::ChorusPreDel, 80, "40.0 ms"},
                                           TextCase{ParamId::LoEQ, 20, "0 dB"}, TextCase{ParamId::EQLevel, 0, "-20 dB"},
                                           TextCase{ParamId::TapTime, 100, "100 %"}, TextCase{ParamId::AmpPos, 8, "8"},
                                           TextCase{ParamId::AmpVol, 200, "200"}));
// States accept too large a value: CompOn 7 reads On, and AmpGain 9 reads as its last state, High.
// The items of AmpType and ChorusBPM give an empty text outside their lists. Name characters are
// Latin-1 codes turned into UTF-8, so 0xE9 becomes two bytes, and 0 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    StatesAndItems, ShownText,
    ::testing::Values(TextCase{ParamId::CompOn, 0, "Off"}, TextCase{ParamId::CompOn, 7, "On"},
                      TextCase{ParamId::AmpGain, 2, "High"}, TextCase{ParamId::AmpGain, 9, "High"},
                      TextCase{ParamId::CompType, 2, "Comp"}, TextCase{ParamId::ChorusMode, 2, "Stereo"},
                      TextCase{ParamId::WAHType, 5, "Auto"}, TextCase{ParamId::WAHMode, 50, "BPF"},
                      TextCase{ParamId::DelayType, 0, "Single"}, TextCase{ParamId::AmpType, 9, "MS1959 (I+II)"},
                      TextCase{ParamId::AmpType, 18, ""}, TextCase{ParamId::RevType, 2, "HALL 1"},
                      TextCase{ParamId::ChorusBPM, 107, "1.0"}, TextCase{ParamId::DelayBPM, 107, "4/3"},
                      TextCase{ParamId::ChorusBPM, 100, ""}, TextCase{ParamId::ChorusBPM, 114, ""},
                      TextCase{ParamId::Patchname0, 65, "A"}, TextCase{ParamId::Patchname0, 0xE9, "\xC3\xA9"},
                      TextCase{ParamId::Patchname0, 0, ""}));
// A knob sharing its address with a note-value list shows the list's item from 101 on.
INSTANTIATE_TEST_SUITE_P(
    SharedAddresses, ShownText,
    ::testing::Values(TextCase{ParamId::ChorusRate, 107, "1.0"}, TextCase{ParamId::WAHRate, 113, "1/4"},
                      TextCase{ParamId::DelayTime, 107, "4/3"}, TextCase{ParamId::DelayTime, 101, "1/3"},
                      TextCase{ParamId::DelayTime, 113, "2260 ms"}, TextCase{ParamId::DelayTime, 95, "1900 ms"},
                      TextCase{ParamId::ChorusRate, 100, "100"}));

TEST(ParameterTable, ReverbTimeTakesTheLocalesSeparator) {
  EXPECT_EQ(Text(ParamId::ReverbTime, 1, ","), "0,1 s");
  // The separator may be longer than one byte; this one takes two in UTF-8. The expected literal
  // is split because a hex escape swallows every hex digit after it, so the 5 would otherwise
  // become part of the escape.
  EXPECT_EQ(Text(ParamId::ReverbTime, 25, "\xD9\xAB"),
            "2\xD9\xAB"
            "5 s");
  EXPECT_EQ(ReadOutText(ReadOutRule::ReverbTime, 100, ","), "10,0 s");
}

TEST(ParameterTable, TextTablesGiveNothingOutsideThem) {
  // The valid indexes are 0 to 20 here, 0 to 5 for MidQText and 0 to 9 for HighCutText, so the
  // empty results come from the first index outside.
  EXPECT_EQ(MidFrequencyText(-1), "");
  EXPECT_EQ(MidFrequencyText(21), "");
  EXPECT_EQ(MidQText(6), "");
  EXPECT_EQ(LowCutText(0), "55 Hz");
  EXPECT_EQ(HighCutText(10), "");
}

// The labels are read by guitarists in tooltips, the monitor and the tools: spelt as they spell.
TEST(ParameterTable, LabelsAreSpeltRight) {
  // Covers the wordings for other modes too, not just the one Label gives by default. A
  // string_view cannot be built from a null pointer, so each slot of labels must hold a string.
  for (const ParamRow& row : Table())
    for (const char* label : row.labels)
      EXPECT_EQ(std::string_view(label).find("Treshold"), std::string_view::npos) << row.name;
  EXPECT_STREQ(Label(ParamId::NSTreshold), "Noise Suppressor Threshold");
}

// The second argument of Label is the value of the mode that picks the wording: Comp1 is a sustain
// knob at 0 and a threshold knob at 1. It can be left out for labels that do not change.
TEST(ParameterTable, LabelsFollowTheModes) {
  EXPECT_STREQ(Label(ParamId::AmpVol), "Pre-Amp Volume");
  EXPECT_STREQ(Label(ParamId::AmpOn), "Pre-Amp On");
  EXPECT_STREQ(Label(ParamId::AmpType), "Pre-Amp Type");
  EXPECT_STREQ(Label(ParamId::MainBMP), "Main Tempo");
  EXPECT_STREQ(Label(ParamId::Comp1, 0), "Compressor Sustain");
  EXPECT_STREQ(Label(ParamId::Comp1, 1), "Compressor Threshold");
  EXPECT_STREQ(Label(ParamId::Comp2, 2), "Compressor Attack") << "a type of 2 reads as Comp";
  EXPECT_STREQ(Label(ParamId::WAH1, 0), "WAH Pedal");
  EXPECT_STREQ(Label(ParamId::WAH1, 1), "WAH Sens");
  EXPECT_STREQ(Label(ParamId::WAH2, 0), "WAH Level");
  EXPECT_STREQ(Label(ParamId::WAH2, 3), "WAH Freq") << "any type but 0 reads as Auto";
  EXPECT_STREQ(Label(ParamId::RevType), "Reverb Type");
}

}  // namespace
}  // namespace corvan::device
