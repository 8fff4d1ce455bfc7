// What a person types for a parameter: --shown takes every text the window shows, with or
// without its read-out words, unit and spaces; numbers between two steps and past the ends
// name what would be taken; unknown names are matched against the labels too; a name the
// window cannot show is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "device/Decode.h"
#include "device/ParamInput.h"
#include "device/Texts.h"
#include "PatchToolFixtures.h"
#include "tools/corvan-patch/Commands.h"

namespace corvan::testing {
namespace {

namespace tool = corvan::device;
using device::ParamId;
using device::ValueForm;

// The message ParseInput raises, or "" when it took the text.
std::string Refusal(const std::string& name, const std::string& text, ValueForm form) {
  try {
    // ParamNamed stands inside the try as well, so an unknown name comes back as a message just
    // like a bad value.
    tool::ParseInput(tool::ParamNamed(name), text, form);
  } catch (const device::ValueError& e) {
    return e.what();
  }
  return "";
}

std::vector<std::int32_t> EveryValue(ParamId id) {
  std::vector<std::int32_t> values;
  // Both ends of a range belong to it: 0 to 5 gives six values. A parameter can have several
  // ranges, and values in the gaps between them are left out.
  for (const device::ValueRange& r : device::AllowedValues(id))
    for (std::int32_t v = r.lowest; v <= r.highest; ++v) values.push_back(v);
  return values;
}

std::string WithoutSpaces(std::string text) {
  // Works on its own copy, so the caller's text stays whole. "BPM: 120" becomes "BPM:120"; the
  // colon is kept.
  std::erase(text, ' ');
  return text;
}

// "BPM: 120" read as "120", "Mic Setting: 3 cm" as "3 cm".
std::string ReadOutValue(const std::string& text) {
  const std::size_t colon = text.find(": ");
  // The 2 steps over the colon and the space. A text without ": " comes back whole.
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

// The number of a shown text without its unit ("400" of "400 ms"), or "" for a text that is
// no number with a unit.
std::string WithoutUnit(const std::string& text) {
  const std::string value = ReadOutValue(text);
  const std::size_t space = value.find(' ');
  // No space means no separate unit. "BPM: 120" ends here with "", as ReadOutValue has already
  // made the bare "120" of it.
  if (space == std::string::npos) return "";
  const std::string number = value.substr(0, space);
  // Sorts out words: "HALL 1" gives "HALL", which isn't made of number characters. "Mic Setting: 3
  // cm" passes and gives "3".
  if (number.find_first_not_of("+-.0123456789") != std::string::npos) return "";
  return number;
}

// Every parameter, every value its controls produce: what the window shows for it, and that
// text in each of the forms people type, gives back a value the window shows the same way.
TEST(ShownInput, EveryTextTheWindowShowsIsTakenInEveryForm) {
  for (const device::ParamRow& row : device::Table()) {
    // The row for the name as a whole is passed over; its single characters have rows of their own
    // and are tested below.
    if (row.control == device::Control::NameEdit) continue;
    for (const std::int32_t v : EveryValue(row.id)) {
      const std::string shown = device::Text(row.id, v, ".");
      // A value without a text leaves nothing to type.
      if (shown.empty()) continue;
      std::vector<std::string> forms{shown};
      // A name character can itself be a space or a colon, so taking spaces or read-out words away
      // could change what is meant. Such rows are tried with the shown text alone.
      if (row.control != device::Control::NameCharacter) {
        forms.push_back(WithoutSpaces(shown));
        // For a text without spaces or read-out words this form and the one before equal the shown
        // text. The repeat costs a little time and nothing else.
        forms.push_back(ReadOutValue(shown));
        if (const std::string bare = WithoutUnit(shown); !bare.empty()) forms.push_back(bare);
      }
      for (const std::string& form : forms) {
        std::int32_t got = -1;
        // Caught for each form, so one refused text is reported with its parameter and value and
        // the remaining forms, values and rows still run.
        try {
          got = tool::ParseInput(row.id, form, ValueForm::Shown);
        } catch (const device::ValueError& e) {
          ADD_FAILURE() << row.name << " --shown '" << form << "' (device value " << v << "): " << e.what();
          continue;
        }
        // Compares the texts and not got with v: where two device values show the same text,
        // either is a right answer.
        EXPECT_EQ(device::Text(row.id, got, "."), shown) << row.name << " --shown '" << form << "'";
      }
    }
  }
}

struct ShownCase {
  const char* name;
  const char* text;
  // The device value that is stored, not the number in the text.
  std::int32_t value;
};

class ShownCases : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownCases, StoreTheValueTheWindowShowsSo) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(tool::ParseInput(tool::ParamNamed(c.name), c.text, ValueForm::Shown), c.value) << c.name << "=" << c.text;
}

// The device value is often a step and not the shown number: ReverbTime counts tenths (2.5 is 25),
// ChorusPreDel halves (2.5 is 5), CompTone is moved by 50 (-50 is 0), and HiMidQ numbers its steps
// (8 is step 4). "MIDI" is 251, one past the highest tempo of 250. "hall 2" shows that case
// doesn't matter, and "k" is stored as its character code 107.
INSTANTIATE_TEST_SUITE_P(Texts, ShownCases,
                         ::testing::Values(ShownCase{"MainBMP", "120", 120}, ShownCase{"MainBMP", "BPM: 120", 120},
                                           ShownCase{"MainBMP", "MIDI", 251}, ShownCase{"AmpMicSet", "3", 3},
                                           ShownCase{"AmpMicSet", "3 cm", 3}, ShownCase{"AmpMicSet", "CENT", 0},
                                           ShownCase{"DelayTime", "400", 20}, ShownCase{"DelayTime", "400ms", 20},
                                           ShownCase{"DelayTime", "4/3", 107}, ShownCase{"ReverbTime", "2.5", 25},
                                           ShownCase{"ReverbTime", "2.5 s", 25}, ShownCase{"HiMidQ", "8", 4},
                                           ShownCase{"LoMidQ", "16", 5}, ShownCase{"LoMidQ", "0.5", 0},
                                           ShownCase{"HiMidf", "1.0kHz", 10}, ShownCase{"HiMidf", "1 kHz", 10},
                                           ShownCase{"HiMidf", "1000 Hz", 10}, ShownCase{"HiMidf", "400", 6},
                                           ShownCase{"RevHiCut", "FLAT", 9}, ShownCase{"RevHiCut", "1kHz", 1},
                                           ShownCase{"CompTone", "0", 50}, ShownCase{"CompTone", "-50", 0},
                                           ShownCase{"ChorusPreDel", "2.5", 5}, ShownCase{"RevType", "hall 2", 3},
                                           ShownCase{"AmpOn", "On", 1}, ShownCase{"Patchname[0]", "k", 107}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a test name
                           // and wants each name once. Different texts can turn into the same one
                           // after the replacing, so the index goes on the end: "4/3" for
                           // DelayTime becomes "DelayTime_4_3_8".
                           std::string name = std::string(info.param.name) + "_" + info.param.text;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(info.index);
                         });

struct RefusedCase {
  const char* name;
  const char* text;
  // Decides how the text is read: "-50" for CompTone is device value 0 as Shown, but out of range
  // as Device.
  ValueForm form;
  std::string message;
};

class RefusedInputs : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInputs, SayWhatWouldBeTaken) {
  const RefusedCase& c = GetParam();
  // An accepted input gives "" and so fails against any of the messages.
  EXPECT_EQ(Refusal(c.name, c.text, c.form), c.message);
}

// The hint with --shown appears where the number would fit as a shown value; AmpVol 101 gets none,
// being too high either way. The twenty nines don't fit in 64 bits, yet the message must repeat
// them as typed and not a wrapped or cut number. "Volume" finds AmpVol and MainFootVol through
// their labels. The tests are named by place, so a case put in between renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusedInputs,
    ::testing::Values(
        RefusedCase{"ReverbTime", "2.55", ValueForm::Shown,
                    "ReverbTime: '2.55' lies between two steps of the control, '2.5 s' and '2.6 s'"},
        RefusedCase{"HiMidf", "450 Hz", ValueForm::Shown,
                    "HiMidf: '450 Hz' lies between two steps of the control, '400 Hz' and '500 Hz'"},
        RefusedCase{"HiMidQ", "3", ValueForm::Shown, "HiMidQ: '3' lies between two steps of the control, '2' and '4'"},
        RefusedCase{"MainBMP", "300", ValueForm::Shown, "MainBMP: shown 300 is outside BPM: 40 to BPM: 250"},
        RefusedCase{"CompTone", "51", ValueForm::Shown, "CompTone: shown 51 is outside -50 to 50"},
        RefusedCase{"DelayTime", "4 cm", ValueForm::Shown,
                    "DelayTime: '4 cm' is no shown value; the window shows '0 ms' to '4.0'"},
        // A shown value given as a device value says how it would be taken.
        RefusedCase{
            "CompTone", "-50", ValueForm::Device,
            "CompTone: -50 is outside 0 to 100; as the shown value it is device value 0 (--shown CompTone=-50)"},
        RefusedCase{"HiMidQ", "8", ValueForm::Device,
                    "HiMidQ: 8 is outside 0 to 5; as the shown value it is device value 4 (--shown HiMidQ=8)"},
        RefusedCase{"AmpVol", "101", ValueForm::Device, "AmpVol: 101 is outside 0 to 100"},
        RefusedCase{"AmpVol", "99999999999999999999", ValueForm::Device,
                    "AmpVol: 99999999999999999999 is outside 0 to 100"},
        RefusedCase{"AmpVol", "-99999999999999999999", ValueForm::Device,
                    "AmpVol: -99999999999999999999 is outside 0 to 100"},
        RefusedCase{"Volume", "5", ValueForm::Device,
                    "unknown parameter 'Volume'; did you mean AmpVol (Pre-Amp Volume), MainFootVol (Main Foot Vol)?"},
        RefusedCase{"Reverb Level", "5", ValueForm::Device,
                    "unknown parameter 'Reverb Level'; did you mean RevFXLev (Reverb FX Level)?"},
        RefusedCase{"Qqqq", "5", ValueForm::Device, "unknown parameter 'Qqqq'; did you mean EQOn, LoEQ or HiEQ?"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- the name: only what the window's edit can show ----

struct NameCase {
  const char* what;
  // Given to Set as they are, each in the form name=value.
  std::vector<std::string> pairs;
  // Without the "corvan-patch: " in front and the line end, which the test adds.
  std::string message;
};

class RefusedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RefusedNames, EndWithTwoNamingTheCharacterAndWriteNothing) {
  const NameCase& c = GetParam();
  TempFolder folder;
  const std::string file = folder.Path("p.syx");
  WriteBytes(file, CorrectPatch().Bytes());
  std::ostringstream out, err;
  // Spelled out in full because tool means corvan::device in these tests, not the namespace of the
  // commands.
  EXPECT_EQ(corvan::patchtool::Set(file, c.pairs, false, std::nullopt, out, err), 2);
  EXPECT_EQ(err.str(), "corvan-patch: " + c.message + "\n");
  // Read again from disk, so a Set that reports the error but has already written part of the
  // change fails here.
  EXPECT_EQ(ReadBytes(file), CorrectPatch().Bytes());
}

// Places in the whole name count from 1, so the tab after "Lead" is character 5. They count
// characters and not bytes: C2 9B is one character with code 155. Patchname[3] counts from 0 and
// already names the place, so its message gives the code alone.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNames,
    ::testing::Values(
        NameCase{
            "ClearScreen", {"Patchname=\x1b[2J"}, "Patchname: character 1 has code 27, which the window cannot show"},
        NameCase{"Tab", {"Patchname=Lead\tX"}, "Patchname: character 5 has code 9, which the window cannot show"},
        NameCase{
            "C1Control", {"Patchname=A\xc2\x9b"}, "Patchname: character 2 has code 155, which the window cannot show"},
        NameCase{"OneCharacter", {"Patchname[3]=\x1b"}, "Patchname[3]: code 27 is a character the window cannot show"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace corvan::testing
