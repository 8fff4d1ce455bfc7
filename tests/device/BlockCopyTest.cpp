// A block carried between patches: both clipboard forms give the block back exactly, a paste
// changes the block's addresses and nothing else, and every refused text names what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "device/BlockCopy.h"
#include "device/Compare.h"
#include "device/Memory.h"

namespace corvan::device {
namespace {

// Patch images are built from the default memory, changed through StoreParam and handed to
// WithPastedBlock as clipboard text, and what comes back is compared with an image made another
// way. For whole blocks that yardstick is WithBlockFrom, which is itself checked first; for
// hand-written texts it is a short list of values stored one by one. Refused texts run through the
// same call and are compared by their message. The WAH type runs through all of it: it decides
// which knobs exist and at which addresses, so it has to be in the image before any knob address
// is worked out.
PatchImage DefaultImage() { return ImageFromMemory(DefaultMemory()); }

// Another allowed value than the one held, so that every parameter of the block differs.
std::int32_t Other(ParamId id, std::int32_t held) {
  // The ranges are used as a list in rising order, so the first one's lowest and the last one's
  // highest are the two ends of what is allowed. The list must not be empty, and the two ends must
  // differ for the result to be a change.
  const std::vector<ValueRange> ranges = AllowedValues(id);
  // The highest value is taken unless it is the one held. With AmpVol, 0 to 100, a held 50 gives
  // 100 and a held 100 gives 0.
  return held == ranges.back().highest ? ranges.front().lowest : ranges.back().highest;
}

// What a parameter amounts to in one image: where it lies, what it holds and how it shows. Two
// sides are equal when all three agree, so a right value at a wrong address still counts as a
// difference.
struct Side {
  std::int32_t address;
  std::int32_t value;
  std::string text;
  bool operator==(const Side&) const = default;
};
// Keeps the order BlockParams gives, so comparing two results also compares which parameters the
// block has and in what order. The WAH block's list depends on the type held in the image passed
// in.
std::vector<std::pair<ParamId, Side>> Sides(Block block, const PatchImage& image) {
  std::vector<std::pair<ParamId, Side>> sides;
  for (const ParamValue& p : BlockParams(block, image)) sides.push_back({p.id, {p.address, p.value, p.text}});
  return sides;
}

// One block with the WAH type of both images. The name goes to the test framework unchanged as the
// test's name, so it must be made of letters and digits and be unique in its list.
struct BlockCase {
  const char* what;
  Block block;
  std::int32_t sourceWahType;   // -1: the default's
  std::int32_t currentWahType;  // -1: the default's
};
// The test framework finds this by argument type and prints the name for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.what; }

PatchImage WithWahType(std::int32_t type) {
  PatchImage image = DefaultImage();
  // Type 0 is a real type, Pedal, so the test is for negative numbers and not for zero.
  if (type >= 0) image.StoreParam(Row(ParamId::WAHType).address, type);
  return image;
}

// The source: every parameter of the block changed, the WAH type as the case gives it.
PatchImage Source(const BlockCase& c) {
  // The type goes in first, because the next line asks for the block's parameters and gets the
  // addresses that belong to the type held at that moment. WAH1 is at 180 under Pedal and at 184
  // under Auto.
  PatchImage image = WithWahType(c.sourceWahType);
  // The list is made once, before the first store, so the stores cannot change what is walked. The
  // type is passed over; changing it here would leave the knobs written at the addresses of the
  // other type.
  for (const ParamValue& p : BlockParams(c.block, image))
    if (p.id != ParamId::WAHType) image.StoreParam(p.address, Other(p.id, p.value));
  return image;
}

class PasteOfABlock : public ::testing::TestWithParam<BlockCase> {};

// The expected image is proved first, by its block and by what lies outside it, and then serves as
// the measure for the JSON form and the text form.
TEST_P(PasteOfABlock, BothFormsGiveTheBlockAndTouchNothingElse) {
  const BlockCase& c = GetParam();
  const PatchImage source = Source(c);
  const PatchImage current = WithWahType(c.currentWahType);
  const PatchImage expected = WithBlockFrom(current, c.block, source);

  // Addresses are part of this comparison, so for the WAH block it also shows that the type came
  // over with the knobs.
  EXPECT_EQ(Sides(c.block, expected), Sides(c.block, source));
  // The addresses come from the source, since its type rules after the paste. With a Pedal source
  // over an Auto patch, 184 and 186 carry no parameter, so a change there is reported as outside
  // the block.
  std::set<std::int32_t> blockAddresses;
  for (const ParamValue& p : BlockParams(c.block, source)) blockAddresses.insert(p.address);
  for (const std::int32_t address : DifferingAddresses(MemoryFromImage(current), MemoryFromImage(expected)))
    EXPECT_TRUE(blockAddresses.count(address)) << "address " << address << " lies outside the block";
  // Without this the loop above would pass with nothing to look at if the block had not been
  // carried at all.
  EXPECT_FALSE(DifferingAddresses(MemoryFromImage(current), MemoryFromImage(expected)).empty());

  EXPECT_EQ(WithPastedBlock(current, c.block, BlockJson(c.block, source)), expected) << BlockJson(c.block, source);
  EXPECT_EQ(WithPastedBlock(current, c.block, BlockText(c.block, source)), expected) << BlockText(c.block, source);
  // The block is already in place here, so a second paste has to leave the image as it is.
  EXPECT_EQ(WithPastedBlock(expected, c.block, BlockText(c.block, source)), expected) << "a paste of what is there";
}

// The WAH block runs through the four pairs of source and current type, 1 for Auto and 0 for
// Pedal, because a change of type moves its knobs. The other blocks have fixed addresses and keep
// the default type on both sides.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PasteOfABlock,
    ::testing::Values(BlockCase{"Compressor", Block::Compressor, -1, -1},
                      BlockCase{"WahAutoOverAuto", Block::Wah, 1, 1}, BlockCase{"WahPedalOverAuto", Block::Wah, 0, 1},
                      BlockCase{"WahAutoOverPedal", Block::Wah, 1, 0}, BlockCase{"WahPedalOverPedal", Block::Wah, 0, 0},
                      BlockCase{"PreAmp", Block::PreAmp, -1, -1}, BlockCase{"Eq", Block::Eq, -1, -1},
                      BlockCase{"NoiseSuppressor", Block::NoiseSuppressor, -1, -1},
                      BlockCase{"Delay", Block::Delay, -1, -1}, BlockCase{"Chorus", Block::Chorus, -1, -1},
                      BlockCase{"Reverb", Block::Reverb, -1, -1}, BlockCase{"Main", Block::Main, -1, -1}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.what); });

// Whole strings are compared, so order, spacing and the closing line end all count. In the
// Compressor text CompTone is the telling line: a held 50 shows as "0", which would be read back
// as device value 0, so the line has to say 50.
TEST(BlockForms, AreTheExportsLinesAndSetsPairs) {
  PatchImage image = DefaultImage();
  image.StoreParam(Row(ParamId::RevType).address, 0);
  image.StoreParam(Row(ParamId::RevFXLev).address, 55);
  // JSON carries the device value and the shown text side by side, as in 20 and "2.0 s" for
  // ReverbTime. RevType is set to 0 to show that a zero value is written out like the rest.
  EXPECT_EQ(BlockJson(Block::Reverb, image),
            "{\n"
            "  \"block\": \"Reverb\",\n"
            "  \"params\": [\n"
            "    {\"name\":\"RevOn\",\"value\":0,\"text\":\"Off\"},\n"
            "    {\"name\":\"RevType\",\"value\":0,\"text\":\"ROOM 1\"},\n"
            "    {\"name\":\"ReverbTime\",\"value\":20,\"text\":\"2.0 s\"},\n"
            "    {\"name\":\"PreDelay\",\"value\":20,\"text\":\"20 ms\"},\n"
            "    {\"name\":\"RevLoCut\",\"value\":0,\"text\":\"55 Hz\"},\n"
            "    {\"name\":\"RevHiCut\",\"value\":7,\"text\":\"8 kHz\"},\n"
            "    {\"name\":\"RevDens\",\"value\":10,\"text\":\"10\"},\n"
            "    {\"name\":\"RevFXLev\",\"value\":55,\"text\":\"55\"}\n"
            "  ]\n"
            "}\n");
  // The text form has one field per parameter, so the shown text stands alone and must be enough
  // to find the value again: "ReverbTime=2.0 s" stands for 20.
  EXPECT_EQ(BlockText(Block::Reverb, image),
            "RevOn=Off\nRevType=ROOM 1\nReverbTime=2.0 s\nPreDelay=20 ms\nRevLoCut=55 Hz\nRevHiCut=8 kHz\nRevDens=10\n"
            "RevFXLev=55\n");
  // A shown number that set would take as a device value is written as the device value.
  EXPECT_EQ(BlockText(Block::Compressor, DefaultImage()),
            "CompOn=Off\nCompType=Comp\nComp1=50\nComp2=50\nCompTone=50\nCompLevel=50\n");
  // The main block never carries the name.
  EXPECT_EQ(BlockText(Block::Main, DefaultImage()), "MainLevel=100\nMainBMP=BPM: 120\nMainFootVol=100\n");
}

// The values are stored in the order listed, and the address of each is looked up in what the
// earlier ones left. A WAH type must therefore stand before the knobs that depend on it.
struct TextCase {
  const char* what;
  Block block;
  const char* text;
  std::vector<std::pair<ParamId, std::int32_t>> values;  // what the paste holds after
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }
class TextFromAnotherEditor : public ::testing::TestWithParam<TextCase> {};

// The texts name a few parameters of the block, not all of them. The whole memory is compared, so
// parameters the text leaves out must keep the values of the default patch.
TEST_P(TextFromAnotherEditor, IsTakenAsSetTakesIt) {
  const TextCase& c = GetParam();
  const PatchImage current = DefaultImage();
  const PatchImage pasted = WithPastedBlock(current, c.block, c.text);
  PatchImage expected = current;
  // The lookup reads the image built so far. The default type is Auto, with WAH1 at 184; once
  // WAHType 0 is stored, AddressIn gives 180, and the 70 of the WAH case lands there.
  for (const auto& [id, value] : c.values) expected.StoreParam(AddressIn(id, MemoryFromImage(expected)), value);
  EXPECT_EQ(MemoryFromImage(pasted), MemoryFromImage(expected));
}

// Shown texts match without regard to case or blanks, so "hall2" finds HALL 2, which is 3. A note
// such as 3/4 is stored as its number, 105. A JSON entry may give the value or the text alone, and
// the block's name there may be in lower case.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFromAnotherEditor,
    ::testing::Values(TextCase{"WindowsLineEnds",
                               Block::PreAmp,
                               "AmpVol=60\r\nAmpType=CRUNCH\r\n",
                               {{ParamId::AmpVol, 60}, {ParamId::AmpType, 2}}},
                      TextCase{"BlanksAndEmptyLines",
                               Block::PreAmp,
                               "\n  AmpVol = 61  \n\n\tAmpBass=\t40\n",
                               {{ParamId::AmpVol, 61}, {ParamId::AmpBass, 40}}},
                      TextCase{"CaseAndShownTexts",
                               Block::Reverb,
                               "revtype=hall2\nRevHiCut=flat\n",
                               {{ParamId::RevType, 3}, {ParamId::RevHiCut, 9}}},
                      TextCase{"OneLineOfTheBlock", Block::Delay, "DelayFeedback=77", {{ParamId::DelayFeedback, 77}}},
                      TextCase{"ANoteValue", Block::Delay, "DelayTime=3/4", {{ParamId::DelayTime, 105}}},
                      TextCase{"TheWahTypePlacesTheKnobsAfterIt",
                               Block::Wah,
                               "WAHType=Pedal\nWAH1=70\n",
                               {{ParamId::WAHType, 0}, {ParamId::WAH1, 70}}},
                      TextCase{"JsonWithTheValueAlone",
                               Block::Chorus,
                               R"({"block": "chorus", "params": [{"name": "ChorusLevel", "value": 80}]})",
                               {{ParamId::ChorusLevel, 80}}},
                      TextCase{"JsonWithTheTextAlone",
                               Block::Reverb,
                               R"({"block": "Reverb", "params": [{"name": "RevType", "text": "PLATE"}]})",
                               {{ParamId::RevType, 4}}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.what); });

struct RefusedCase {
  const char* what;
  Block block;
  const char* text;
  const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }
class RefusedText : public ::testing::TestWithParam<RefusedCase> {};

// A refusal must be a ValueError with exactly this message. An exception of another type is not
// caught here and fails the test through the framework.
TEST_P(RefusedText, NamesWhatIsWrong) {
  const RefusedCase& c = GetParam();
  try {
    WithPastedBlock(DefaultImage(), c.block, c.text);
    // Reached when the paste returns instead of throwing; without it a text taken by mistake would
    // pass unnoticed.
    ADD_FAILURE() << "taken: " << c.text;
  } catch (const ValueError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedText,
    ::testing::Values(
        RefusedCase{"OutOfRange", Block::PreAmp, "AmpBass=40\nAmpVol=150", "line 2: AmpVol: 150 is outside 0 to 100"},
        RefusedCase{"UnknownName", Block::PreAmp, "AmpVolume=50",
                    "line 1: unknown parameter 'AmpVolume'; did you mean AmpVol (Pre-Amp Volume)?"},
        RefusedCase{"AnotherBlocksParameter", Block::PreAmp, "AmpVol=50\nDelayOn=On",
                    "line 2: DelayOn is a parameter of the Delay block, not of the Pre-Amp block"},
        RefusedCase{"TheName", Block::Main, "Patchname=LEAD",
                    "line 1: Patchname belongs to no block; a block never "
                    "carries the name"},
        RefusedCase{"NoPair", Block::PreAmp, "AmpVol 50", "line 1: 'AmpVol 50' is no NAME=VALUE pair"},
        RefusedCase{"UnknownText", Block::Reverb, "RevType=HALL 9",
                    "line 1: RevType: no 'HALL 9'; did you mean HALL 1, HALL 2 or ROOM 1?"},
        RefusedCase{"AnAutoKnobUnderPedal", Block::Wah, "WAHType=Pedal\nWAHMode=LPF",
                    "line 2: WAHMode: is a parameter of the WAH type Auto only; set WAHType=Auto before it"},
        RefusedCase{"Nothing", Block::Delay, "\n \n", "the clipboard holds no NAME=VALUE lines of the Delay block"},
        RefusedCase{"JsonOfAnotherBlock", Block::Delay, R"({"block": "Reverb", "params": []})",
                    "the clipboard holds the Reverb block, not the Delay block"},
        RefusedCase{"JsonOfNoBlock", Block::Delay, R"({"block": "Flanger", "params": []})",
                    "unknown block \"Flanger\" (known: \"Compressor\", \"WAH\", \"Pre-Amp\", \"EQ\", \"Noise "
                    "Suppressor\", \"Delay\", \"Chorus\", \"Reverb\", \"Main\")"},
        RefusedCase{"JsonValueAndTextDisagree", Block::Reverb,
                    R"({"block": "Reverb", "params": [{"name": "RevType", "value": 2, "text": "PLATE"}]})",
                    "\"params\" entry 1 (RevType): \"value\" 2 and \"text\" \"PLATE\" disagree (2 shows \"HALL 1\"); "
                    "change both, or leave out the one not meant"},
        RefusedCase{"JsonOutOfRange", Block::Reverb,
                    R"({"block": "Reverb", "params": [{"name": "RevFXLev", "value": 101}]})",
                    "RevFXLev: 101 is outside 0 to 100"},
        RefusedCase{"JsonOtherBlocksParameter", Block::Reverb,
                    R"({"block": "Reverb", "params": [{"name": "AmpVol", "value": 1}]})",
                    "\"params\" entry 1: AmpVol is a parameter of the Pre-Amp block, not of the Reverb block"},
        RefusedCase{
            "JsonListedTwice", Block::Reverb,
            R"({"block": "Reverb", "params": [{"name": "RevDens", "value": 1}, {"name": "RevDens", "value": 2}]})",
            "\"params\" entry 2 (RevDens): the parameter is listed twice"},
        RefusedCase{"BrokenJson", Block::Reverb, "{\"block\": ",
                    "is no JSON: line 1, column 11: unexpected end of input; "
                    "expected '[', '{', or a literal"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace corvan::device
