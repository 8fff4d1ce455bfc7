// The commands of corvan-patch run in-process on small patches made by the tests: check's
// problem lines, set by names and texts (the WAH rule, --shown), show agreeing with the
// window's read-out texts, export then import byte for byte, fix, and bad input refused with
// status 2 and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/Decode.h"
#include "device/Parse.h"
#include "device/Texts.h"
#include "PatchToolFixtures.h"
#include "protocol/DataSet.h"
#include "tools/corvan-patch/Commands.h"
#include "tools/corvan-patch/PatchCheck.h"

namespace corvan::testing {
namespace {

using nlohmann::json;
namespace tool = corvan::patchtool;
using device::ParamId;

// Gives each test a TempFolder of its own and the steps the suites share: write a patch to disk,
// run a command in-process, read the result back. Commands are called as functions that take an
// output and an error stream and return a status, and Capture hands back all three. The
// parameterized suites below derive from this class to use the same helpers.
class PatchTool : public ::testing::Test {
 protected:
  // PatchImage is indexed from 1, like the byte numbers in the tool's messages, while the Bytes it
  // gives are indexed from 0: image[422] and Bytes()[421] are the same byte. Keep the two apart
  // when adding a test.
  std::string Put(const std::string& name, const PatchImage& image) { return PutBytes(name, image.Bytes()); }
  std::string PutBytes(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_.Path(name);
    WriteBytes(path, bytes);
    return path;
  }
  std::string Path(const std::string& name) const { return folder_.Path(name); }

  // Goes through show's JSON form and parses it, so a test that reads one field also proves that
  // the whole output is valid JSON: json::parse throws on anything else.
  json ShowJson(const std::string& file) {
    const Output o = Capture([&](auto& out, auto& err) { return tool::Show(file, true, out, err); });
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so
    // compile only in functions returning void.
    EXPECT_EQ(o.status, 0) << o.err;
    return json::parse(o.out);
  }
  // The result is a reference into show, so the caller has to keep that json in a variable for as
  // long as it uses the parameter.
  static const json& Param(const json& show, const std::string& name) {
    for (const json& p : show["params"])
      if (p["name"] == name) return p;
    // There is no entry to refer to here, so a misspelt name ends the test with an exception that
    // carries the name.
    throw std::runtime_error("no parameter " + name);
  }

  TempFolder folder_;
};

// ---- check ----

struct CheckCase {
  // Becomes a part of the gtest test name, so it has to be unique in the suite and made of letters
  // and digits.
  const char* name;
  // A function rather than the bytes themselves: the patch is built when its test runs, not when
  // the suite is registered.
  std::function<Bytes()> bytes;
  // 0 goes with an empty list of lines and 1 with any problem. Status 2 is kept for a file that
  // cannot be read, which a later test covers.
  int status;
  std::vector<std::string> lines;  // every line, "byte N: ..." after the file name
};

// WithParamInterface and not TestWithParam: the latter brings a ::testing::Test base of its own,
// and PatchTool already has one.
class CheckCases : public PatchTool, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckCases, ReportsEachProblemOnItsByte) {
  const CheckCase& c = GetParam();
  const std::string file = PutBytes("p.syx", c.bytes());
  const Output o = Capture([&](auto& out, auto& err) { return tool::Check({file}, out, err); });
  EXPECT_EQ(o.status, c.status);
  // Problems found in a patch are check's result and go to the output stream; the error stream
  // stays empty even at status 1.
  EXPECT_EQ(o.err, "");
  std::vector<std::string> want;
  for (const std::string& line : c.lines) want.push_back(file + ": " + line);
  // The whole list is compared, in order, so an extra line, a missing one or two swapped ones fail
  // the case.
  EXPECT_EQ(Lines(o.out), want);
}

// Index counts from 1. With fixChecksums the changed byte is the only thing wrong: WithByte(13, 1,
// true) makes the algorithm field, bytes 12 and 13, read 0 * 16 + 1 = 1, and no checksum line
// joins it. Without it the stored checksums stay, so a change to a summed byte also shows as a
// checksum problem.
Bytes WithByte(int index, std::uint8_t value, bool fixChecksums) {
  PatchImage image = CorrectPatch();
  image[index] = value;
  if (fixChecksums) RecomputeChecksums(image);
  return image.Bytes();
}

// What a save would compute for the second message of the default patch cut after 300 bytes.
std::string ShortSecondChecksum() {
  // The cut falls inside the second message, so its checksum has to be worked out over the bytes
  // that are left plus the filler ReadAsEditor puts after them. Computing it here keeps the
  // expected line right if the default patch changes.
  Bytes b = CorrectPatch().Bytes();
  b.resize(300);
  PatchImage image = ReadAsEditor(b);
  const std::vector<std::uint8_t> span = image.Bytes(kSecondChecksummed);
  char hex[8];
  // Two capital hex digits, as check prints them; the comparison with its output is by text.
  std::snprintf(hex, sizeof hex, "%02X", SysExChecksum(span));
  return hex;
}

// A checksum is 128 less the sum of the address and data bytes modulo 128; the header is not
// summed, so WrongHeader gives no checksum line. The third message sums 20 00 02 and two zero
// entries to 22 hex, which gives 5E. With address 20 00 04 the sum is 24 and the checksum 5C; with
// a data byte of 10 the sum is 32 and the checksum 4E.
INSTANTIATE_TEST_SUITE_P(
    Patches, CheckCases,
    ::testing::Values(
        CheckCase{"Correct", [] { return CorrectPatch().Bytes(); }, 0, {}},
        CheckCase{"WrongChecksum",
                  [] { return WrongChecksumPatch().Bytes(); },
                  1,
                  {"byte 254: checksum of the first message is 75, should be 70 (hex)"}},
        CheckCase{"EntryAbove15",
                  [] { return WithByte(HighNibbleIndex(200), 0x20, true); },
                  1,
                  {"byte 210: entry is 32, above 15 (a data entry holds one nibble)"}},
        CheckCase{"RefusedAlgorithm",
                  [] { return WithByte(13, 1, true); },
                  1,
                  {"byte 12: algorithm field is 1, not 0: the editor refuses this patch"}},
        CheckCase{"WrongHeader",
                  [] { return WithByte(260, 0x22, false); },
                  1,
                  {"byte 260: header of the second message is 41 00 00 22 12, should be 41 00 00 23 12 (hex)"}},
        CheckCase{"WrongAddressField",
                  [] { return WithByte(9, 0x01, false); },
                  1,
                  {"byte 9: address field of the first message is 20 00 01, should be 20 00 00 (hex)",
                   "byte 254: checksum of the first message is 70, should be 6F (hex)"}},
        CheckCase{"ThirdHeader",
                  [] { return WithByte(414, 0x01, false); },
                  1,
                  {"byte 414: header of the third message is 41 00 01 23 12, should be 41 00 00 23 12 (hex)"}},
        CheckCase{"ThirdAddressField",
                  [] { return WithByte(419, 0x04, false); },
                  1,
                  {"byte 419: address field of the third message is 20 00 04, should be 20 00 02 (hex)",
                   "byte 422: checksum of the third message is 5E, should be 5C (hex)"}},
        CheckCase{"ThirdChecksum",
                  [] { return WithByte(422, 0x5F, false); },
                  1,
                  {"byte 422: checksum of the third message is 5F, should be 5E (hex)"}},
        CheckCase{"ThirdDataAbove15",
                  [] { return WithByte(421, 0x10, false); },
                  1,
                  {"byte 421: entry is 16, above 15 (a data entry holds one nibble)",
                   "byte 422: checksum of the third message is 5E, should be 4E (hex)"}},
        CheckCase{"MissingEnd",
                  [] { return WithByte(255, 0x00, false); },
                  1,
                  {"byte 255: end of the first message is 00, should be F7"}},
        CheckCase{"NameCharacterNotShown",
                  [] { return Changed([](PatchImage& image) { image.StoreParam(8, 7); }).Bytes(); },
                  1,
                  {"byte 18: name character 1 has code 7, which the window cannot show"}},
        CheckCase{"NameCharacterAbove127Shown",
                  [] { return Changed([](PatchImage& image) { image.StoreParam(8, 0xE9); }).Bytes(); },
                  0,
                  {}},
        // A bank of one correct patch, the stray bytes after it skipped.
        CheckCase{"LongFile",
                  [] {
                    Bytes b = CorrectPatch().Bytes();
                    // 500 - 423 leaves 77 bytes after the patch, too few for a second one. Extra
                    // length gives no problem line; a missing length does.
                    b.resize(500, 0x55);
                    return b;
                  },
                  0,
                  {}},
        CheckCase{"ShortFile",
                  [] {
                    Bytes b = CorrectPatch().Bytes();
                    // Leaves the first message whole, so it gives no line, and makes bytes 301 to
                    // 423 read as 26. Neighbouring entries above 15 are expected as one line with
                    // a range, 301 to 408 and 420 to 421. The third message then sums five bytes
                    // of 26 to 130, which is 2 modulo 128, so its checksum should be 126, 7E hex.
                    b.resize(300);
                    return b;
                  },
                  1,
                  {"byte 301: the file ends after 300 bytes, a patch has 423; bytes 301 to 423 read as 26 (1A hex)",
                   "byte 301: entries 301 to 408 are above 15 (a data entry holds one nibble)",
                   "byte 409: checksum of the second message is 1A, should be " + ShortSecondChecksum() + " (hex)",
                   "byte 410: end of the second message is 1A, should be F7",
                   "byte 411: start of the third message is 1A, should be F0",
                   "byte 412: header of the third message is 1A 1A 1A 1A 1A, should be 41 00 00 23 12 (hex)",
                   "byte 417: address field of the third message is 1A 1A 1A, should be 20 00 02 (hex)",
                   "byte 420: entries 420 to 421 are above 15 (a data entry holds one nibble)",
                   "byte 422: checksum of the third message is 1A, should be 7E (hex)",
                   "byte 423: end of the third message is 1A, should be F7"}}),
    [](const auto& info) { return std::string(info.param.name); });

// check passes a patch only where the device takes each of its three messages: every byte of
// the default patch changed to each of a few values.
TEST_F(PatchTool, CheckPassesOnlyWhatTheDeviceTakes) {
  // The claim goes one way: what check passes, the device must take. A patch that check reports is
  // not put to the device's parser at all, so check may be the stricter of the two.
  const PatchImage correct = CorrectPatch();
  for (int index = 1; index <= kPatchSize; ++index) {
    // 0F and 10 hex lie on either side of the entry limit of 15, and F0 and F7 are the bytes that
    // start and end a message, here also put where they do not belong.
    for (const int value : {0x00, 0x01, 0x0F, 0x10, 0x7F, 0xF0, 0xF7}) {
      PatchImage image = correct;
      image[index] = value;
      // Skips a value the byte already has, such as F0 at byte 411 or F7 at byte 423; nothing was
      // changed there.
      if (image == correct) continue;
      // Built without a file and with the full 423 as its length, so only the changed byte can
      // lead to a problem. The checksums are left stale on purpose, since check has to notice that
      // as well.
      tool::LoadedPatch patch{image, static_cast<std::size_t>(kPatchSize)};
      if (!tool::CheckPatch(patch).empty()) continue;
      for (const MessageRange range : {kFirstMessage, kSecondMessage, kThirdMessage}) {
        const std::vector<std::uint8_t> bytes = image.Bytes(range);
        EXPECT_TRUE(device::CheckMessage(bytes).ok) << "byte " << index << " = " << value << " passes check";
      }
    }
  }
}

// With no byte in the file, the whole patch is filler. The length line has to come first, as it
// explains the ones after it.
TEST_F(PatchTool, CheckOfAnEmptyFileReportsLengthAndTheRefusedAlgorithm) {
  const std::string file = PutBytes("empty.syx", {});
  const Output o = Capture([&](auto& out, auto& err) { return tool::Check({file}, out, err); });
  EXPECT_EQ(o.status, 1);
  const auto lines = Lines(o.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(),
            file + ": byte 1: the file ends after 0 bytes, a patch has 423; bytes 1 to 423 read as 26 (1A hex)");
  // Both entries of the algorithm field, bytes 12 and 13, read as 26, so the field is 26 * 16 + 26
  // = 442. Only this line and the first are pinned; the others may change without breaking the
  // test.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      file + ": byte 12: algorithm field is 442, not 0: the editor refuses this patch"),
            lines.end());
}

TEST_F(PatchTool, CheckGoesOnPastAnUnreadableFileAndEndsWithTwo) {
  const std::string good = Put("good.syx", CorrectPatch());
  const std::string bad = Put("bad.syx", WrongChecksumPatch());
  const std::string missing = Path("missing.syx");
  Output o = Capture([&](auto& out, auto& err) { return tool::Check({good, bad}, out, err); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(Lines(o.out).size(), 1u);
  // The unreadable file comes first, so the line for bad.syx proves that check went on after it.
  // The status is then 2 and not the 1 that bad.syx alone would give: the graver result wins
  // whatever the order of finding it.
  o = Capture([&](auto& out, auto& err) { return tool::Check({missing, bad}, out, err); });
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "corvan-patch: " + missing + ": does not exist\n");
  EXPECT_EQ(Lines(o.out).size(), 1u);  // bad.syx was still checked
}

// ---- show ----

TEST_F(PatchTool, ShowNamesAlgorithmChecksumsAndEveryParameterWithTheWindowsTexts) {
  // The patch with the wrong checksum is used so that the stored and the computed value differ, 75
  // and 70 hex, and a mix-up of the two shows.
  const std::string file = Put("wrong.syx", WrongChecksumPatch());
  const json show = ShowJson(file);
  // The name is always the full 13 characters, here ten and three trailing blanks; show does not
  // trim it.
  EXPECT_EQ(show["name"], "INIT PATCH   ");
  EXPECT_EQ(show["algorithm"], 0);
  EXPECT_EQ(show["length"], 423);
  EXPECT_EQ(show["checksums"]["first"]["stored"], 0x75);
  EXPECT_EQ(show["checksums"]["first"]["computed"], 0x70);
  EXPECT_EQ(show["checksums"]["second"]["stored"], show["checksums"]["second"]["computed"]);
  const PatchImage image = WrongChecksumPatch();
  // The expected list comes from the decoder itself, and show has to keep its order and its count.
  // A parameter added to the decoder is thus covered here without a change to this test.
  const auto params = device::DecodePatch(image);
  ASSERT_EQ(show["params"].size(), params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const json& p = show["params"][i];
    EXPECT_EQ(p["name"], params[i].Name());
    EXPECT_EQ(p["label"], params[i].label);
    EXPECT_EQ(p["address"], params[i].address);
    // Read from the image by address, not taken from the decoded entry, so the value is checked
    // against the bytes of the patch as well.
    EXPECT_EQ(p["value"], image.GetParam(params[i].address));
    EXPECT_EQ(p["text"], device::Text(params[i].id, params[i].value)) << p["name"];
  }
}

// The column spacing is part of what is tested. A newline at both ends of a searched text pins the
// whole line: block, label, name, device value and the text for it.
TEST_F(PatchTool, ShowTextListsEachParameterOnOneLineByBlock) {
  const std::string file = Put("p.syx", CorrectPatch());
  const Output o = Capture([&](auto& out, auto& err) { return tool::Show(file, false, out, err); });
  ASSERT_EQ(o.status, 0);
  const std::string text = o.out;
  EXPECT_NE(text.find("Name:       \"INIT PATCH   \"\n"), std::string::npos);
  EXPECT_NE(text.find("Checksums:  first message 70 hex (correct)"), std::string::npos);
  EXPECT_NE(text.find("\nPre-Amp           Volume            AmpVol            50  50\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nReverb            Type              RevType            2  HALL 1\n"), std::string::npos);
  // Device value 50 reads as 0 because CompTone is stored as 0 to 100 and shown as -50 to 50.
  EXPECT_NE(text.find("\nCompressor        Tone              CompTone          50  0\n"), std::string::npos);
}

TEST_F(PatchTool, ShowSaysAFileIsShortAndReadsItAsTheEditorDoes) {
  Bytes b = CorrectPatch().Bytes();
  b.resize(300);
  const std::string file = PutBytes("short.syx", b);
  const Output o = Capture([&](auto& out, auto& err) { return tool::Show(file, false, out, err); });
  // A short file is not an error for show: it says so in the Length line and goes on. check
  // reports the same file with status 1.
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("Length:     300 bytes, short: bytes 301 to 423 read as 26 (1A hex)"), std::string::npos);
  const json show = ShowJson(file);
  // The length of the file as it is on disk, not the 423 bytes that were read with the filler.
  EXPECT_EQ(show["length"], 300);
  EXPECT_EQ(Param(show, "MainLevel")["value"], 26 * 16 + 26);  // 442, as the window's refresh reads it
}

// ---- set, then show ----

struct SetCase {
  // NAME=VALUE arguments in the order they are applied; both the WAH rule and a parameter set
  // twice depend on that order.
  std::vector<std::string> pairs;
  // True stands for --shown: a number is then what the window displays and not the device value.
  bool shown;
  std::string name;
  // The device value expected in the patch, whichever way the pair gave it.
  int value;
  std::string text;
};

class SetCases : public PatchTool, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetCases, ShowReadsBackWhatSetStored) {
  const SetCase& c = GetParam();
  // The input has a wrong first checksum, so the test also proves that set repairs it and does not
  // just carry it over.
  const std::string in = Put("in.syx", WrongChecksumPatch());
  const std::string out = Path("out.syx");
  const Output o = Capture([&](auto& o1, auto& e1) { return tool::Set(in, c.pairs, c.shown, out, o1, e1); });
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadBytes(in), WrongChecksumPatch().Bytes());  // -o leaves the input alone
  const json show = ShowJson(out);
  const json& p = Param(show, c.name);
  EXPECT_EQ(p["value"], c.value);
  EXPECT_EQ(p["text"], c.text);
  EXPECT_EQ(p["text"], device::Text(device::ParamByName(c.name), c.value));  // the window's own read-out
  // Both checksums recomputed, the third message as it was.
  EXPECT_EQ(show["checksums"]["first"]["stored"], show["checksums"]["first"]["computed"]);
  EXPECT_EQ(show["checksums"]["second"]["stored"], show["checksums"]["second"]["computed"]);
  const Bytes written = ReadBytes(out);
  const Bytes before = WrongChecksumPatch().Bytes();
  // Index 410 is byte 411, where the third message starts. Its 13 bytes have to pass through set
  // unchanged, its checksum included.
  EXPECT_TRUE(std::equal(written.begin() + 410, written.end(), before.begin() + 410));
}

// Texts match without regard to case or blanks (hall2 finds HALL 2), names without regard to case.
// A plain CompTone=50 is the device value and reads 0; with --shown, 0 is stored as 50 and -50 as
// 0. ChorusPreDel is stored in half milliseconds, so a shown 2.5 becomes 5. One device value can
// read differently by parameter: 107 is 1.0 for ChorusRate and 4/3 for DelayTime. Of two pairs for
// one parameter the later one stands.
INSTANTIATE_TEST_SUITE_P(Values, SetCases,
                         ::testing::Values(SetCase{{"AmpVol=80"}, false, "AmpVol", 80, "80"},
                                           SetCase{{"RevType=HALL 1"}, false, "RevType", 2, "HALL 1"},
                                           SetCase{{"RevType=hall2"}, false, "RevType", 3, "HALL 2"},
                                           SetCase{{"AmpOn=Off"}, false, "AmpOn", 0, "Off"},
                                           SetCase{{"CompTone=50"}, false, "CompTone", 50, "0"},
                                           SetCase{{"CompTone=0"}, true, "CompTone", 50, "0"},
                                           SetCase{{"CompTone=-50"}, true, "CompTone", 0, "-50"},
                                           SetCase{{"ChorusRate=1.0"}, false, "ChorusRate", 107, "1.0"},
                                           SetCase{{"DelayTime=4/3"}, false, "DelayTime", 107, "4/3"},
                                           SetCase{{"ChorusPreDel=2.5"}, true, "ChorusPreDel", 5, "2.5 ms"},
                                           SetCase{{"HiMidf=1.0 kHz"}, false, "HiMidf", 10, "1.0 kHz"},
                                           SetCase{{"RevHiCut=FLAT"}, false, "RevHiCut", 9, "FLAT"},
                                           SetCase{{"ReverbTime=100"}, false, "ReverbTime", 100, "10.0 s"},
                                           SetCase{{"MainBMP=BPM: MIDI"}, false, "MainBMP", 251, "BPM: MIDI"},
                                           SetCase{{"AmpMicSet=0"}, false, "AmpMicSet", 0, "Mic Setting: CENT"},
                                           SetCase{{"AmpType=MS1959 (I+II)"}, false, "AmpType", 9, "MS1959 (I+II)"},
                                           SetCase{{"ampvol=10", "AmpVol=20"}, false, "AmpVol", 20, "20"},
                                           SetCase{{"Patchname[0]=K"}, false, "Patchname[0]", 75, "K"}));

TEST_F(PatchTool, SetPatchnameSetsTheWholeNamePaddedWithBlanks) {
  const std::string file = Put("p.syx", CorrectPatch());
  // std::nullopt as the output path means that set replaces its input file.
  const Output o =
      Capture([&](auto& out, auto& err) { return tool::Set(file, {"Patchname=Lead"}, false, std::nullopt, out, err); });
  ASSERT_EQ(o.status, 0) << o.err;
  // Four letters and nine blanks. Without the padding, the tail of INIT PATCH would remain behind
  // the new name.
  EXPECT_EQ(ShowJson(file)["name"], "Lead         ");
}

// WAH1 and WAH2 have no fixed address: under Pedal they are at 180 and 182, under Auto at 184 and
// 186. The type in force when a pair is applied picks the address, and a later change of the type
// moves nothing that was already written.
TEST_F(PatchTool, TheWahTypeSetEarlierDecidesWhereWah1AndWah2Write) {
  struct Case {
    std::vector<std::string> pairs;
    int address;    // where 70 lands
    int untouched;  // the other address keeps the default patch's value
  };
  const PatchImage start = CorrectPatch();  // WAH type Auto
  // The third case is the second-last step of the argument: WAH1=70 comes while the patch is still
  // on Auto, so 70 lands at 184 although the type ends as Pedal. The fourth gives the type by its
  // number, 0, and must act like the text Pedal.
  for (const Case& c : {Case{{"WAHType=Pedal", "WAH1=70"}, 180, 184}, Case{{"WAHType=Auto", "WAH1=70"}, 184, 180},
                        Case{{"WAH1=70", "WAHType=Pedal"}, 184, 180}, Case{{"WAHType=0", "WAH2=70"}, 182, 186}}) {
    // Written afresh for each case, because set changes the file in place and the next case needs
    // the type Auto again.
    const std::string file = Put("wah.syx", start);
    const Output o =
        Capture([&](auto& out, auto& err) { return tool::Set(file, c.pairs, false, std::nullopt, out, err); });
    ASSERT_EQ(o.status, 0) << o.err;
    const PatchImage after = ReadAsEditor(ReadBytes(file));
    EXPECT_EQ(after.GetParam(c.address), 70) << c.pairs[0] << " " << c.pairs[1];
    EXPECT_EQ(after.GetParam(c.untouched), start.GetParam(c.untouched)) << c.pairs[0] << " " << c.pairs[1];
  }
}

struct RefusedSet {
  std::vector<std::string> pairs;
  bool shown;
  std::string message;  // what standard error says, after "corvan-patch: "
};

class RefusedSets : public PatchTool, public ::testing::WithParamInterface<RefusedSet> {};

TEST_P(RefusedSets, NameTheRangeOrTheClosestNamesAndWriteNothing) {
  const RefusedSet& c = GetParam();
  // The wrong checksum makes any rewrite visible: a set that saved the patch without changing a
  // parameter would still turn 75 into 70 hex, and the byte comparison at the end would fail.
  const std::string in = Put("in.syx", WrongChecksumPatch());
  const std::string out = Path("out.syx");
  Output o = Capture([&](auto& o1, auto& e1) { return tool::Set(in, c.pairs, c.shown, out, o1, e1); });
  EXPECT_EQ(o.status, 2);
  // The full text is compared, so only one message may appear, even where an earlier pair was
  // accepted.
  EXPECT_EQ(o.err, "corvan-patch: " + c.message + "\n");
  EXPECT_EQ(o.out, "");
  EXPECT_FALSE(Exists(out));
  // In place, too: the file keeps every byte.
  o = Capture([&](auto& o1, auto& e1) { return tool::Set(in, c.pairs, c.shown, std::nullopt, o1, e1); });
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(ReadBytes(in), WrongChecksumPatch().Bytes());
}

// In the second case AmpVol=80 is valid, yet nothing is written: the pairs take effect together or
// not at all. Its hint comes from -1 + 50 = 49. DelayTime has a gap between its two ranges, so 95
// is refused although 112 is allowed. The long name has 14 characters, one too many. WAHMode is
// judged by the type set just before it, not by the one in the file.
INSTANTIATE_TEST_SUITE_P(
    Pairs, RefusedSets,
    ::testing::Values(
        RefusedSet{{"AmpVol=101"}, false, "AmpVol: 101 is outside 0 to 100"},
        RefusedSet{{"AmpVol=80", "CompTone=-1"},
                   false,
                   "CompTone: -1 is outside 0 to 100; as the shown value it is device value 49 (--shown CompTone=-1)"},
        RefusedSet{{"CompTone=51"}, true, "CompTone: shown 51 is outside -50 to 50"},
        RefusedSet{{"DelayTime=95"}, false, "DelayTime: 95 is outside 0 to 90 or 101 to 112"},
        RefusedSet{{"AmpVolume=3"}, false, "unknown parameter 'AmpVolume'; did you mean AmpVol (Pre-Amp Volume)?"},
        RefusedSet{{"RevType=HAL"}, false, "RevType: no 'HAL'; did you mean HALL 1, HALL 2 or PLATE?"},
        RefusedSet{{"AmpVol"}, false, "'AmpVol' is no NAME=VALUE pair"},
        RefusedSet{{"=5"}, false, "'=5' is no NAME=VALUE pair"},
        RefusedSet{{"Patchname=ABCDEFGHIJKLMN"}, false, "Patchname: a name has at most 13 characters"},
        RefusedSet{{"WAHType=Pedal", "WAHMode=LPF"},
                   false,
                   "WAHMode: is a parameter of the WAH type Auto only; set WAHType=Auto before it"}));

// ---- diff ----

TEST_F(PatchTool, DiffListsWhatDiffersWithBothValuesAndTexts) {
  const std::string a = Put("a.syx", CorrectPatch());
  const std::string b = Put("b.syx", WrongChecksumPatch());  // only a checksum differs: no parameter
  Output o = Capture([&](auto& out, auto& err) { return tool::Diff(a, b, false, out, err); });
  // The statuses follow the diff command: 0 for no difference, 1 for some, with 2 left for errors.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");

  // Changes b.syx in place, so from here on a and b differ in the name, the reverb type and what
  // follows from the WAH type.
  ASSERT_EQ(Capture([&](auto& out, auto& err) {
              return tool::Set(b, {"RevType=HALL 2", "Patchname=Lead", "WAHType=Pedal"}, false, std::nullopt, out, err);
            }).status,
            0);
  o = Capture([&](auto& out, auto& err) { return tool::Diff(a, b, false, out, err); });
  EXPECT_EQ(o.status, 1);
  const auto lines = Lines(o.out);
  // In the text form the 13 name characters are joined to one line, and it comes first. The JSON
  // form below lists them one by one, as Patchname[0] and so on.
  EXPECT_EQ(lines.front(), "Main Patch Name (Patchname): \"INIT PATCH   \" -> \"Lead         \"");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Reverb Type (RevType): 2 \"HALL 1\" -> 3 \"HALL 2\""), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "WAHMode: Mode (Auto) 1 \"BPF\" -> (none under Pedal)"), lines.end())
      << o.out;

  o = Capture([&](auto& out, auto& err) { return tool::Diff(a, b, true, out, err); });
  EXPECT_EQ(o.status, 1);
  const json d = json::parse(o.out);
  // Looks an entry up by its name, so the checks do not depend on the order of the list. It
  // returns a copy, as auto drops the reference.
  const auto find = [&](const std::string& name) {
    for (const json& e : d["differences"])
      if (e["name"] == name) return e;
    return json();
  };
  EXPECT_EQ(find("RevType"), json::parse(R"({"name":"RevType","label":"Reverb Type","address":334,
      "a":{"value":2,"text":"HALL 1"},"b":{"value":3,"text":"HALL 2"}})"));
  EXPECT_EQ(find("Patchname[0]")["b"]["text"], "L");
  EXPECT_TRUE(find("WAHMode")["b"].is_null());
  EXPECT_EQ(find("WAH1")["b"]["address"], 180);  // the knob moved with the type
}

// Where the WAH type differs, a WAH knob means another thing on each side, and says so.
TEST_F(PatchTool, DiffSaysWhatEachSideMeansWhereTheWahTypeChangesIt) {
  // Only the type and the Pedal address of WAH1 are changed in b.syx. WAH2 is still reported,
  // because its value is read from another address under each type: Freq 50 on the Auto side,
  // Level 1 on the Pedal side.
  const std::string a = Put("a.syx", CorrectPatch());  // Auto, Sens 50 at 184
  const std::string b = Put("b.syx", Changed([](PatchImage& image) {
                              image.StoreParam(178, 0);  // Pedal
                              image.StoreParam(180, 70);
                            }));
  const Output o = Capture([&](auto& out, auto& err) { return tool::Diff(a, b, false, out, err); });
  EXPECT_EQ(o.status, 1);
  const auto lines = Lines(o.out);
  for (const std::string want :
       {"WAH1: Sens (Auto) 50 \"50\" -> Pedal (Pedal) 70 \"70\"",
        "WAH2: Freq (Auto) 50 \"50\" -> Level (Pedal) 1 \"1\"", "WAH Type (WAHType): 1 \"Auto\" -> 0 \"Pedal\""})
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << " not in\n" << o.out;
}

// A name holding ESC [ 2 J would clear the terminal: show, diff and check print it escaped.
TEST_F(PatchTool, TextOutputShowsControlCharactersEscaped) {
  // Five characters replace INIT and the blank after it, so PATCH and its three blanks remain. 9B
  // is the one-byte form of ESC [ in the C1 control set, so it has to be escaped too.
  const PatchImage escaped = Changed([](PatchImage& image) {
    const std::string name = "\x1b[2J\x9b";
    // Each character takes two entries, so the addresses go up by two from 8. The cast to unsigned
    // char keeps 9B at 155; where char is signed, it would otherwise be negative.
    for (std::size_t i = 0; i < name.size(); ++i)
      image.StoreParam(8 + 2 * static_cast<int>(i), static_cast<unsigned char>(name[i]));
  });
  // The file name holds the same sequence, since check prints the name in front of each problem.
  const std::string file = Put("escape\x1b[2J.syx", escaped);
  const std::string plain = Put("plain.syx", CorrectPatch());
  // The checks after the loop pick show's text form as entry 0 and check as entry 5, so a new
  // command belongs at the end.
  const std::vector<std::function<int(std::ostream&, std::ostream&)>> commands{
      [&](auto& o, auto& e) { return tool::Show(file, false, o, e); },
      [&](auto& o, auto& e) { return tool::Show(file, true, o, e); },
      [&](auto& o, auto& e) { return tool::Diff(plain, file, false, o, e); },
      [&](auto& o, auto& e) { return tool::Diff(plain, file, true, o, e); },
      [&](auto& o, auto& e) { return tool::Export(file, o, e); },
      [&](auto& o, auto& e) { return tool::Check({file}, o, e); }};
  for (std::size_t n = 0; n < commands.size(); ++n) {
    const Output o = Capture(commands[n]);
    EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << "command " << n << ":\n" << o.out;
    // C2 9B is the same control character in UTF-8, the form it would take if the name were
    // converted without being escaped.
    EXPECT_EQ(o.out.find("\xc2\x9b"), std::string::npos) << "command " << n << ":\n" << o.out;
  }
  const Output shown = Capture(commands[0]);
  EXPECT_NE(shown.out.find("Name:       \"\\x1B[2J\\x9BPATCH   \""), std::string::npos) << shown.out;
  const Output checked = Capture(commands[5]);
  // The escape is expected in the path as well; the code is given as 27, the decimal value of 1B
  // hex.
  EXPECT_NE(checked.out.find("escape\\x1B[2J.syx: byte 18: name character 1 has code 27"), std::string::npos)
      << checked.out;
}

// ---- fix ----

TEST_F(PatchTool, FixRecomputesBothChecksumsAndLeavesTheThirdMessage) {
  // The first checksum is wrong from the start, and the next two lines spoil the other two. Fix
  // has to mend two of the three and leave the last.
  PatchImage wrong = WrongChecksumPatch();
  // The mask keeps the byte within seven bits, as SysEx data requires: 7F plus 1 wraps to 0.
  wrong[kSecondChecksumIndex] = (wrong[kSecondChecksumIndex] + 1) & 0x7F;
  wrong[422] = (wrong[422] + 1) & 0x7F;  // the third message's checksum: never recomputed
  const std::string file = Put("wrong.syx", wrong);
  const std::string out = Path("fixed.syx");
  ASSERT_EQ(Capture([&](auto& o, auto& e) { return tool::Fix(file, out, o, e); }).status, 0);
  PatchImage want = wrong;
  RecomputeChecksums(want);
  EXPECT_EQ(ReadBytes(out), want.Bytes());
  EXPECT_EQ(ReadBytes(file), wrong.Bytes());
  // The stored third checksum, index 421 in the 0-based file bytes and 422 in the image, is kept
  // although it is wrong.
  EXPECT_EQ(ReadBytes(out)[421], wrong[422]);
  // Without -o the file itself is replaced.
  ASSERT_EQ(Capture([&](auto& o, auto& e) { return tool::Fix(file, std::nullopt, o, e); }).status, 0);
  EXPECT_EQ(ReadBytes(file), want.Bytes());
}

TEST_F(PatchTool, FixOfAShortFileWritesTheWholePatchAsASaveWould) {
  Bytes b = CorrectPatch().Bytes();
  b.resize(300);
  const std::string file = PutBytes("short.syx", b);
  // The file grows from 300 to 423 bytes. The filler becomes real content, and only the first and
  // second checksums are made to fit it.
  ASSERT_EQ(Capture([&](auto& o, auto& e) { return tool::Fix(file, std::nullopt, o, e); }).status, 0);
  PatchImage want = ReadAsEditor(b);
  RecomputeChecksums(want);
  EXPECT_EQ(ReadBytes(file), want.Bytes());
}

// ---- export and import ----

class RoundTrip : public PatchTool,
                  public ::testing::WithParamInterface<std::pair<const char*, std::function<Bytes()>>> {};

// Export has to carry the raw bytes along with the readable form: a wrong checksum, an entry above
// 15 or a refused algorithm could not be rebuilt from parameter values. Import must then recompute
// nothing as long as nothing was edited.
TEST_P(RoundTrip, ImportOfAnUnchangedExportGivesTheBytesBack) {
  const Bytes bytes = GetParam().second();
  const std::string file = PutBytes("p.syx", bytes);
  const Output e = Capture([&](auto& o, auto& err) { return tool::Export(file, o, err); });
  ASSERT_EQ(e.status, 0) << e.err;
  const json exported = json::parse(e.out);
  EXPECT_EQ(exported["format"], "corvan-patch export 2");
  EXPECT_EQ(exported["name"], ShowJson(file)["name"]);

  const std::string jsonFile = Path("p.json");
  WriteText(jsonFile, e.out);
  const std::string out = Path("back.syx");
  const Output i = Capture([&](auto& o, auto& err) { return tool::Import(jsonFile, out, o, err); });
  ASSERT_EQ(i.status, 0) << i.err;
  // Compared with what the editor reads, not with the file: the short patch comes back as 423
  // bytes with the filler written out, while for the full-length ones the two are the same.
  EXPECT_EQ(ReadBytes(out), ReadAsEditor(bytes).Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Patches, RoundTrip,
    ::testing::Values(std::make_pair("Correct", std::function<Bytes()>([] { return CorrectPatch().Bytes(); })),
                      std::make_pair("WrongChecksum",
                                     std::function<Bytes()>([] { return WrongChecksumPatch().Bytes(); })),
                      std::make_pair("EntryAbove15", std::function<Bytes()>([] { return WithByte(210, 0x20, false); })),
                      std::make_pair("RefusedAlgorithm", std::function<Bytes()>([] { return WithByte(13, 3, false); })),
                      std::make_pair("NameCodeAbove127", std::function<Bytes()>([] {
                                       // E9 hex is above ASCII and the second character is code 0,
                                       // so the name has to survive being turned into JSON text
                                       // and back. The checksum is left stale, which must survive
                                       // too.
                                       PatchImage image = CorrectPatch();
                                       image.StoreParam(8, 0xE9);
                                       image.StoreParam(10, 0);
                                       return image.Bytes();
                                     })),
                      std::make_pair("Short", std::function<Bytes()>([] {
                                       Bytes b = WrongChecksumPatch().Bytes();
                                       b.resize(300);
                                       return b;
                                     }))),
    [](const auto& info) { return std::string(info.param.first); });

// The reading form: a value edited with its text left out, a text edited with its value left
// out, the name; everything else as it was and the checksums right.
TEST_F(PatchTool, ImportOfAnEditedExportSetsItAndGivesACorrectPatch) {
  const std::string file = Put("wrong.syx", WrongChecksumPatch());
  json exported = json::parse(Capture([&](auto& o, auto& e) { return tool::Export(file, o, e); }).out);
  // One edit of each kind: a value whose old text is removed, a text whose old value is removed,
  // and an entry that keeps both.
  for (json& p : exported["params"]) {
    if (p["name"] == "AmpVol") {
      p["value"] = 80;
      p.erase("text");
    }
    if (p["name"] == "RevType") {
      p["text"] = "HALL 2";
      p.erase("value");
    }
    if (p["name"] == "CompLevel") p["text"] = "50";  // unchanged, and agreeing with its value
  }
  exported["name"] = "Lead";
  const std::string jsonFile = Path("edited.json");
  WriteText(jsonFile, exported.dump());
  const std::string out = Path("edited.syx");
  const Output i = Capture([&](auto& o, auto& e) { return tool::Import(jsonFile, out, o, e); });
  ASSERT_EQ(i.status, 0) << i.err;
  // WrongChecksumPatch went in with a bad first checksum, so status 0 here shows that an edit
  // makes import recompute it, unlike the unchanged round trip.
  const Output c = Capture([&](auto& o, auto& e) { return tool::Check({out}, o, e); });
  EXPECT_EQ(c.status, 0) << c.out;
  // The expected patch is built by address, apart from the tool's own name lookup: AmpVol is at
  // 200, RevType at 334, and HALL 2 is value 3.
  PatchImage want = WrongChecksumPatch();
  want.StoreParam(200, 80);
  want.StoreParam(334, 3);
  // Writes all 13 characters, with the nine blanks, as import pads a short name the way set does.
  for (int i = 0; i < 13; ++i) want.StoreParam(8 + 2 * i, std::string("Lead         ")[static_cast<std::size_t>(i)]);
  RecomputeChecksums(want);
  EXPECT_EQ(ReadBytes(out), want.Bytes());
}

// A list of a few parameters is enough for import: what it does not name comes from the default
// patch. AmpVol is given as a value and RevOn as a text, which is stored as 1 at address 332.
TEST_F(PatchTool, ImportWithoutBytesStartsFromTheDefaultPatch) {
  const std::string jsonFile = Path("few.json");
  WriteText(jsonFile, R"({"params": [{"name": "AmpVol", "value": 80}, {"name": "RevOn", "text": "On"}]})");
  const std::string out = Path("few.syx");
  ASSERT_EQ(Capture([&](auto& o, auto& e) { return tool::Import(jsonFile, out, o, e); }).status, 0);
  PatchImage want = CorrectPatch();
  want.StoreParam(200, 80);
  want.StoreParam(332, 1);
  RecomputeChecksums(want);
  EXPECT_EQ(ReadBytes(out), want.Bytes());
}

struct RefusedImport {
  const char* name;
  std::string json;
  // Only a part is compared, since the wording of the rest may vary; the start of the message is
  // checked separately.
  std::string message;  // a part of what standard error says
};

class RefusedImports : public PatchTool, public ::testing::WithParamInterface<RefusedImport> {};

TEST_P(RefusedImports, EndWithTwoAndWriteNothing) {
  const RefusedImport& c = GetParam();
  const std::string jsonFile = Path("in.json");
  WriteText(jsonFile, c.json);
  const std::string out = Path("out.syx");
  const Output o = Capture([&](auto& o1, auto& e1) { return tool::Import(jsonFile, out, o1, e1); });
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  // rfind with position 0 tests for a prefix: the message has to begin with the program and the
  // path of the JSON file.
  EXPECT_EQ(o.err.rfind("corvan-patch: " + jsonFile + ": ", 0), 0u) << o.err;
  EXPECT_FALSE(Exists(out));
}

// Builds an import file whose "bytes" list holds count copies of value, so a wrong length and a
// wrong entry can be tested apart: 422 entries of 0, or 423 entries of 256.
std::string BytesJson(int count, int value) {
  json bytes = json::array();
  for (int i = 0; i < count; ++i) bytes.push_back(value);
  // nlohmann turns a braced list of pairs that begin with a string into an object, so this is
  // {"bytes": [...]} and not a nested list.
  return json{{"bytes", bytes}}.dump();
}

// The cases go from the outside in: text that does not parse, a top level that is no object, a bad
// "bytes" list, then single parameters, which are held to the same ranges and hints as in set.
// Entries are counted from 1 in the messages, so the first 256 is entry 1.
INSTANTIATE_TEST_SUITE_P(
    Json, RefusedImports,
    ::testing::Values(
        RefusedImport{"NotJson", "{\"name\": ", "is no JSON"}, RefusedImport{"Empty", "", "is no JSON"},
        RefusedImport{"NoObject", "[1, 2]", "the JSON is no object"},
        RefusedImport{"ShortBytes", BytesJson(422, 0), "\"bytes\" should be a list of 423 whole numbers 0 to 255"},
        RefusedImport{"ByteAbove255", BytesJson(423, 256), "\"bytes\" entry 1 is 256"},
        RefusedImport{"ByteNotANumber", R"({"bytes": "F0 41"})", "\"bytes\" should be a list"},
        RefusedImport{"ValueOutOfRange", R"({"params": [{"name": "AmpVol", "value": 101}]})",
                      "AmpVol: 101 is outside 0 to 100"},
        RefusedImport{"ValueNotWhole", R"({"params": [{"name": "AmpVol", "value": 8.5}]})", "should be a whole number"},
        RefusedImport{"UnknownName", R"({"params": [{"name": "AmpVolume", "value": 1}]})", "did you mean AmpVol"},
        RefusedImport{"UnknownText", R"({"params": [{"name": "RevType", "text": "HALL 9"}]})", "RevType: no 'HALL 9'"},
        RefusedImport{"NameTooLong", R"({"name": "ABCDEFGHIJKLMN"})", "at most 13 characters"},
        RefusedImport{"ParamsNoList", R"({"params": {"AmpVol": 1}})",
                      "\"params\" is {\"AmpVol\":1}, should be a list"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- files that cannot be read, outputs that cannot be written ----

TEST_F(PatchTool, InputThatIsNoRegularFileIsRefusedAtOnceWithTwo) {
  // A FIFO with no writer: a plain blocking open for reading would wait on it without end.
  const std::string fifo = Path("fifo.syx");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = Path("folder.syx");
  std::filesystem::create_directory(folder);
  const std::string loop = Path("loop-a.syx");
  // Each link names the other, relative to the folder they are in, so following either one never
  // reaches a file.
  std::filesystem::create_symlink("loop-b.syx", loop);
  std::filesystem::create_symlink("loop-a.syx", Path("loop-b.syx"));
  const std::string out = Path("out.syx");
  struct Case {
    std::string path;
    std::string message;
  };
  // For no/such/folder.syx the message names the topmost folder that is missing, no, and not the
  // nearest parent of the file.
  for (const Case& c :
       {Case{fifo, fifo + ": is not a regular file"}, Case{folder, folder + ": is a folder, not a file"},
        Case{Path("missing.syx"), Path("missing.syx") + ": does not exist"},
        Case{Path("no/such/folder.syx"), Path("no/such/folder.syx") + ": the folder " + Path("no") + " does not exist"},
        Case{loop, loop + ": too many levels of symbolic links"}}) {
    // No open of a FIFO waits for a writer; the test would hang here if one did.
    for (const auto& command : std::vector<std::function<int(std::ostream&, std::ostream&)>>{
             [&](auto&o, auto&e) { return tool::Show(c.path, false, o, e); },
             [&](auto&o, auto&e) { return tool::Fix(c.path, out, o, e); },
             [&](auto&o, auto&e) { return tool::Set(c.path, {"AmpVol=1"}, false, out, o, e); },
             [&](auto&o, auto&e) { return tool::Export(c.path, o, e); },
             [&](auto&o, auto&e) { return tool::Import(c.path, out, o, e); },
             [&](auto&o, auto&e) { return tool::Diff(c.path, c.path, false, o, e); }}) {
      const Output o = Capture(command);
      EXPECT_EQ(o.status, 2) << c.path;
      // One text is expected from all six commands, so they have to refuse a path in the same way.
      // diff gets the bad path twice and must still report it once.
      EXPECT_EQ(o.err, "corvan-patch: " + c.message + "\n");
      EXPECT_EQ(o.out, "");
      // fix, set and import were given this output path; a refused input must not leave even an
      // empty file there.
      EXPECT_FALSE(Exists(out));
    }
  }
}

// Why an output cannot be written, in words.
TEST_F(PatchTool, AnOutputThatCannotBeWrittenSaysWhyInWords) {
  const std::string in = Put("in.syx", WrongChecksumPatch());
  std::filesystem::create_directory(Path("folder.syx"));
  std::filesystem::create_symlink("loop-b.syx", Path("loop-a.syx"));
  std::filesystem::create_symlink("loop-a.syx", Path("loop-b.syx"));
  struct Case {
    std::string output;
    std::string why;
  };
  // The input and the edit are valid in each case, so the failure can only come from the output
  // path. The message has to name that path and not the input.
  for (const Case& c : {Case{Path("nodir/out.syx"), "the folder " + Path("nodir") + " does not exist"},
                        Case{Path("folder.syx"), "is a folder, not a file"},
                        Case{Path("loop-a.syx"), "too many levels of symbolic links"},
                        Case{in + "/out.syx", "a part of the path is a file, not a folder"}}) {
    const Output o = Capture([&](auto& o1, auto& e1) { return tool::Set(in, {"AmpVol=1"}, false, c.output, o1, e1); });
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "corvan-patch: " + c.output + ": " + c.why + "\n");
  }
  // A failed write must not fall back on the input file; its wrong checksum would show a rewrite.
  EXPECT_EQ(ReadBytes(in), WrongChecksumPatch().Bytes());
}

TEST_F(PatchTool, AnOutputThatCannotBeWrittenEndsWithTwoAndKeepsTheInput) {
  const std::string in = Put("in.syx", WrongChecksumPatch());
  const std::string underFile = in + "/out.syx";  // a path under a regular file binds root too
  const Output o = Capture([&](auto& o1, auto& e1) { return tool::Set(in, {"AmpVol=1"}, false, underFile, o1, e1); });
  EXPECT_EQ(o.status, 2);
  // Only the start is compared here: the program and the output path. The reason after it is
  // pinned by the test above.
  EXPECT_EQ(o.err.rfind("corvan-patch: " + underFile + ": ", 0), 0u) << o.err;
  EXPECT_EQ(ReadBytes(in), WrongChecksumPatch().Bytes());
}

}  // namespace
}  // namespace corvan::testing
