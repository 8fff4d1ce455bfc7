// From a name and a text to a device value: numbers in both forms, the shown texts, and the
// refusals that say what would have been accepted.
#include <gtest/gtest.h>

#include "device/Decode.h"
#include "device/Parse.h"

namespace corvan::device {
namespace {

// Feeds ParseValue a parameter, a text and a form, and expects either one device value or a
// ValueError with an exact message. The form decides whether a bare number is already a device
// value or the number on the control; shown texts are accepted under the device form as well. Two
// smaller tests cover the steps around it: ParamByName finds the parameter for a typed name, and
// NameCodes turns a whole patch name into its thirteen character codes.
struct ParseCase {
  ParamId id;
  const char* text;
  ValueForm form;
  std::int32_t value;
};
class Parses : public ::testing::TestWithParam<ParseCase> {};
TEST_P(Parses, ToTheDeviceValue) {
  const ParseCase c = GetParam();
  // The comma is passed as the locale's separator, yet the cases also hold texts with a point: 2.5
  // and 2,5 must both give 5.
  EXPECT_EQ(ParseValue(c.id, c.text, c.form, ","), c.value) << Row(c.id).name << " '" << c.text << "'";
}
constexpr ValueForm D = ValueForm::Device;
constexpr ValueForm S = ValueForm::Shown;
// The same text can mean two values: CompTone 0 is 0 as a device value and 0 + 50 = 50 as a shown
// one. DelayTime takes 107 although its knob ends at 90, because the address is shared with a note
// list. For a name character, 65 is read as a code, not as two characters.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Parses,
    ::testing::Values(ParseCase{ParamId::AmpVol, "50", D, 50}, ParseCase{ParamId::AmpVol, "+7", D, 7},
                      ParseCase{ParamId::CompTone, "0", D, 0}, ParseCase{ParamId::CompTone, "0", S, 50},
                      ParseCase{ParamId::CompTone, "-50", S, 0}, ParseCase{ParamId::ChorusPreDel, "2.5", S, 5},
                      ParseCase{ParamId::ChorusPreDel, "2,5", S, 5}, ParseCase{ParamId::LoEQ, "-20", S, 0},
                      ParseCase{ParamId::MainBMP, "232", S, 252}, ParseCase{ParamId::MainBMP, "120", D, 120},
                      ParseCase{ParamId::ChorusBPM, "0", S, 101}, ParseCase{ParamId::DelayTime, "107", D, 107},
                      ParseCase{ParamId::WAHRate, "113", D, 113}, ParseCase{ParamId::Patchname3, "65", D, 65}));
// Case and spaces are ignored for items, so hall1 finds HALL 1, but not for name characters, where
// a and A differ and a single space is a value. A number with its unit is converted back: 400 ms /
// 20 = 20. For ChorusBPM, 4.0 is the text of the first item, hence 101.
INSTANTIATE_TEST_SUITE_P(
    ShownTexts, Parses,
    ::testing::Values(ParseCase{ParamId::RevType, "HALL 1", D, 2}, ParseCase{ParamId::RevType, "hall1", D, 2},
                      ParseCase{ParamId::AmpType, "ms1959 (i+ii)", D, 9}, ParseCase{ParamId::AmpOn, "On", D, 1},
                      ParseCase{ParamId::AmpGain, "high", D, 2}, ParseCase{ParamId::WAHType, "Pedal", D, 0},
                      ParseCase{ParamId::HiMidf, "2.0 kHz", D, 13}, ParseCase{ParamId::RevHiCut, "FLAT", D, 9},
                      ParseCase{ParamId::AmpMicSet, "Mic Setting: CENT", D, 0},
                      ParseCase{ParamId::MainBMP, "BPM: MIDI", D, 251}, ParseCase{ParamId::ReverbTime, "2,0 s", D, 20},
                      ParseCase{ParamId::ReverbTime, "2.0 s", D, 20}, ParseCase{ParamId::DelayTime, "4/3", D, 107},
                      ParseCase{ParamId::DelayTime, "400 ms", D, 20}, ParseCase{ParamId::ChorusRate, "1/4", D, 113},
                      ParseCase{ParamId::ChorusBPM, "4.0", D, 101}, ParseCase{ParamId::LoEQ, "0 dB", D, 20},
                      ParseCase{ParamId::Patchname0, "a", D, 'a'}, ParseCase{ParamId::Patchname0, "A", D, 'A'},
                      ParseCase{ParamId::Patchname0, " ", D, ' '},
                      ParseCase{ParamId::Patchname0, "\xC3\xA9", D, 0xE9}));

// The message is compared whole, so a change in wording, range or order of suggestions has to be
// made here too.
struct RefusalCase {
  ParamId id;
  const char* text;
  ValueForm form;
  const char* message;
};
class Refuses : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(Refuses, NamingWhatIsAllowed) {
  const RefusalCase c = GetParam();
  try {
    // Reaching the line after this call means the text was accepted, which is the failure. Only
    // ValueError is caught, so another exception type fails the test as well.
    const std::int32_t v = ParseValue(c.id, c.text, c.form);
    FAIL() << "accepted as " << v;
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}
// The ranges come from both users of a shared address: DelayTime has a gap from 91 to 100, while
// for WAHRate knob and list join into 0 to 113. A shown 51 on CompTone becomes 51 + 50 = 101 and
// is reported in both forms. ChorusPreDel 2.3 would be 4.6 steps, and it is refused instead of
// rounded.
INSTANTIATE_TEST_SUITE_P(
    Values, Refuses,
    ::testing::Values(
        RefusalCase{ParamId::AmpVol, "101", D, "AmpVol: 101 is outside 0 to 100"},
        RefusalCase{ParamId::AmpVol, "-1", D, "AmpVol: -1 is outside 0 to 100"},
        RefusalCase{ParamId::DelayTime, "95", D, "DelayTime: 95 is outside 0 to 90 or 101 to 112"},
        RefusalCase{ParamId::WAHRate, "114", D, "WAHRate: 114 is outside 0 to 113"},
        RefusalCase{ParamId::CompTone, "51", S, "CompTone: shown 51 is device value 101, outside 0 to 100"},
        RefusalCase{ParamId::ChorusPreDel, "2.3", S, "ChorusPreDel: 2.3 is between two steps of the control"},
        RefusalCase{ParamId::RevType, "HAL 1", D, "RevType: no 'HAL 1'; did you mean HALL 1, HALL 2 or ROOM 1?"},
        RefusalCase{ParamId::AmpGain, "Hi", D, "AmpGain: no 'Hi'; did you mean High, Mid or Low?"},
        RefusalCase{ParamId::ReverbTime, "fast", D,
                    "ReverbTime: 'fast' is no value; give a whole number 1 to 100 or a text from '0.1 s' to '10.0 s'"},
        RefusalCase{ParamId::Patchname0, "AB", D, "Patchname[0]: give one character, or its code 0 to 255"},
        RefusalCase{
            ParamId::Patchname, "X", D,
            "Patchname: the name is set as a whole, or character by character as Patchname[0] to Patchname[12]"}));

TEST(ParamByName, ExactThenIgnoringCaseElseTheClosest) {
  EXPECT_EQ(ParamByName("AmpVol"), ParamId::AmpVol);
  EXPECT_EQ(ParamByName("ampvol"), ParamId::AmpVol);
  EXPECT_EQ(ParamByName("wahdepth"), ParamId::WahDepth);
  EXPECT_EQ(ParamByName("Patchname[12]"), ParamId::Patchname12);
  try {
    ParamByName("AmpVolume");
    FAIL();
  } catch (const ValueError& e) {
    // Only the start of the suggestion is checked, so further names may follow AmpVol in the
    // message.
    EXPECT_NE(std::string(e.what()).find("did you mean AmpVol"), std::string::npos) << e.what();
  }
}

// The result has a fixed length of 13: ten characters of INIT PATCH and three spaces. Fourteen
// characters are refused, not cut.
TEST(NameCodes, FillsWithSpacesAndRefusesWhatDoesNotFit) {
  const auto codes = NameCodes("INIT PATCH");
  EXPECT_EQ(std::string(codes.begin(), codes.end()), "INIT PATCH   ");
  // Length and position count characters, not UTF-8 bytes: the two bytes of the last letter become
  // one code at index 3.
  EXPECT_EQ(NameCodes("caf\xC3\xA9")[3], 0xE9);
  EXPECT_THROW(NameCodes("FOURTEEN CHARS"), ValueError);
  EXPECT_THROW(NameCodes("\xE2\x82\xAC"), ValueError) << "the euro sign is beyond Latin-1";
  EXPECT_THROW(NameCodes("\xC3"), ValueError) << "a cut sequence";
}

}  // namespace
}  // namespace corvan::device
