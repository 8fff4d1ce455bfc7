// Decoding against the worked examples: a patch parameter by parameter, the WAH type deciding
// 180 to 186, the shared addresses, and the parameters a data-set message writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/Decode.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "tests/support/CatalogueFacts.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan::device {
namespace {

using testing::Bytes;

// Turns images, memories and data-set messages into lists of parameters and checks address, value,
// shown text and label against known examples. Whole patches go through DecodePatch or
// DecodeMemory, and single messages through DecodeMessage, which also needs the memory written
// into, because the WAH type held there decides what 180 to 186 mean. Results are looked up by id,
// and a null pointer means the parameter was not decoded; tests that go on to read one check for
// null first.
const ParamValue* Find(const std::vector<ParamValue>& values, ParamId id) {
  const auto it = std::find_if(values.begin(), values.end(), [&](const ParamValue& p) { return p.id == id; });
  return it == values.end() ? nullptr : &*it;
}

// The type is stored as given, without a check, so a number such as 7 can be tried too. The other
// addresses keep their default values, whichever meaning they were written under.
DeviceMemory WithWahType(std::int32_t type) {
  DeviceMemory memory = DefaultMemory();
  memory.Store(Row(ParamId::WAHType).address, type);
  return memory;
}

TEST(DecodePatch, DefaultPatchShowsEveryParameterOnce) {
  PatchImage image;
  ReadPatchFile(CORVAN_DEFAULT_SYX, image);
  const auto values = DecodePatch(image);
  // The controls but the name edit, less the lists that share a knob's address; 13 characters,
  // the algorithm.
  EXPECT_EQ(values.size(), std::size_t(testing::kControls - testing::kNameEdits - testing::kNoteLists) + 13u + 1u);
  // Neighbours with equal addresses would pass this, so it shows the order alone.
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(),
                             [](const ParamValue& a, const ParamValue& b) { return a.address < b.address; }));
  struct Expect {
    ParamId id;
    std::int32_t address, value;
    const char* text;
    const char* label;
  };
  // Several rows have a text that is not simply the number: CompTone 50 shows "0" and HiMidf 13
  // shows "2.0 kHz". WAH1 and WAH2 are expected at 184 and 186 because the default type is Auto.
  for (const Expect& e :
       {Expect{ParamId::Algorithm, 2, 0, "0", "Algorithm"},
        Expect{ParamId::Patchname0, 8, 'I', "I", "Patch Name character 1"},
        Expect{ParamId::AmpVol, 200, 50, "50", "Pre-Amp Volume"},
        Expect{ParamId::AmpType, 198, 1, "CLEAN TWIN", "Pre-Amp Type"},
        Expect{ParamId::RevType, 334, 2, "HALL 1", "Reverb Type"},
        Expect{ParamId::CompTone, 172, 50, "0", "Compressor Tone"}, Expect{ParamId::WAHMode, 180, 1, "BPF", "WAH Mode"},
        Expect{ParamId::WAH1, 184, 50, "50", "WAH Sens"}, Expect{ParamId::WAH2, 186, 50, "50", "WAH Freq"},
        Expect{ParamId::HiMidf, 234, 13, "2.0 kHz", "EQ Hi-M-f"},
        Expect{ParamId::DelayTime, 304, 20, "400 ms", "Delay Time"},
        Expect{ParamId::MainBMP, 352, 120, "BPM: 120", "Main Tempo"}}) {
    const ParamValue* p = Find(values, e.id);
    // Stops the test here, since the lines below read through the pointer.
    ASSERT_NE(p, nullptr) << Row(e.id).name;
    EXPECT_EQ(p->address, e.address) << p->Name();
    EXPECT_EQ(p->value, e.value) << p->Name();
    EXPECT_EQ(p->text, e.text) << p->Name();
    EXPECT_STREQ(p->label, e.label) << p->Name();
  }
  EXPECT_EQ(Find(values, ParamId::WAHBPM), nullptr) << "a shared address decodes as the knob";
  // The name is always 13 characters, so the 10 of "INIT PATCH" are followed by three blanks.
  EXPECT_EQ(NameText(MemoryFromImage(image)), "INIT PATCH   ");
}

// An address and the parameter it stands for under a WAH type; an empty meaning says that it
// carries none.
struct WahCase {
  std::int32_t type;
  std::int32_t address;
  std::optional<ParamId> meaning;
};
class WahAddresses : public ::testing::TestWithParam<WahCase> {};
TEST_P(WahAddresses, FollowTheTypeHeldAt178) {
  const WahCase c = GetParam();
  EXPECT_EQ(ParamAt(c.address, WithWahType(c.type)), c.meaning) << "type " << c.type << " address " << c.address;
}
// Type 0 has its two knobs at 180 and 182 and nothing at 184 and 186. Type 1 has mode and polarity
// at 180 and 182 and the knobs at 184 and 186, and at 184 type 7 reads as type 1 does. Address 34
// comes right after the last name character at 32.
INSTANTIATE_TEST_SUITE_P(PedalAndAuto, WahAddresses,
                         ::testing::Values(WahCase{0, 180, ParamId::WAH1}, WahCase{0, 182, ParamId::WAH2},
                                           WahCase{0, 184, std::nullopt}, WahCase{0, 186, std::nullopt},
                                           WahCase{1, 180, ParamId::WAHMode}, WahCase{1, 182, ParamId::WAHPolarity},
                                           WahCase{1, 184, ParamId::WAH1}, WahCase{1, 186, ParamId::WAH2},
                                           WahCase{7, 184, ParamId::WAH1}, WahCase{0, 190, ParamId::WAHRate},
                                           WahCase{0, 304, ParamId::DelayTime}, WahCase{0, 320, ParamId::ChorusRate},
                                           WahCase{0, testing::kUncarriedAddresses.front(), std::nullopt},
                                           WahCase{0, 34, std::nullopt}));

TEST(DecodeMemory, PedalLeavesTheModeButtonsOut) {
  const auto values = DecodeMemory(WithWahType(0));
  EXPECT_EQ(Find(values, ParamId::WAHMode), nullptr);
  EXPECT_EQ(Find(values, ParamId::WAHPolarity), nullptr);
  const ParamValue* wah1 = Find(values, ParamId::WAH1);
  ASSERT_NE(wah1, nullptr);
  EXPECT_EQ(wah1->address, 180);
  // The 1 is the default WAHMode, BPF, stored at 180 for Auto. Changing the type converts nothing,
  // so Pedal reads the same number as its knob.
  EXPECT_EQ(wah1->value, 1) << "what was written last under either meaning";
  EXPECT_STREQ(wah1->label, "WAH Pedal");
}

TEST(DecodeMemory, MalformedEntriesReadAsTheRefreshReadsThem) {
  PatchImage image;
  ReadPatchFile(CORVAN_DEFAULT_SYX, image);
  // Acts as a file that ended after 300 bytes. Entries are counted from 1, so the loop includes
  // kPatchSize itself.
  for (int i = 301; i <= kPatchSize; ++i) image[i] = kShortFileFill;
  const auto values = DecodePatch(image);
  // Entries 301 to 423 of a 300-byte file hold 26: address 280 on is 16 × 26 + 26 = 442.
  const ParamValue* level = Find(values, ParamId::MainLevel);
  ASSERT_NE(level, nullptr);
  // 442 is more than a byte holds, so the value must come through without being cut to 8 bits or
  // to the knob's range.
  EXPECT_EQ(level->value, 442);
}

struct MessageCase {
  std::int32_t address, value;
  Bytes message;
  ParamId id;
  const char* text;
};
class DataSetMessage : public ::testing::TestWithParam<MessageCase> {};
// The message is first compared with the bytes expected and then decoded, so encoding and decoding
// are held to the same example.
TEST_P(DataSetMessage, WritesOneParameter) {
  const MessageCase c = GetParam();
  ASSERT_EQ(BuildDataSetMessage(AddressField(c.address), c.value), c.message);
  const Write write = DecodeMessage(c.message, DefaultMemory());
  EXPECT_EQ(write.address, c.address);
  // A value travels as two bytes of one nibble each, so one parameter counts as two.
  EXPECT_EQ(write.nibbles, 2);
  ASSERT_EQ(write.params.size(), 1u);
  EXPECT_EQ(write.params[0].id, c.id);
  EXPECT_EQ(write.params[0].value, c.value);
  EXPECT_EQ(write.params[0].text, c.text);
}
// Address 200 is sent in 7-bit halves, 1 × 128 + 0x48, and 100, 0x64, as 06 04. The bytes from
// 0x20 on add up to 115, and 128 - 115 gives the checksum 0x0D. For MainLevel 0 they add up to
// exactly 128, and the checksum is 0, not 128. The same 107 shows as "1.0" at 320 and "4/3" at
// 304, as the text depends on the parameter.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DataSetMessage,
    ::testing::Values(MessageCase{200,
                                  100,
                                  {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x48, 0x06, 0x04, 0x0D, 0xF7},
                                  ParamId::AmpVol,
                                  "100"},
                      MessageCase{350,
                                  50,
                                  {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x02, 0x5E, 0x03, 0x02, 0x7B, 0xF7},
                                  ParamId::MainLevel,
                                  "50"},
                      MessageCase{242,
                                  255,
                                  {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x72, 0x0F, 0x0F, 0x4F, 0xF7},
                                  ParamId::EQLevel,
                                  "235 dB"},
                      MessageCase{164,
                                  1,
                                  {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x24, 0x00, 0x01, 0x3A, 0xF7},
                                  ParamId::CompOn,
                                  "On"},
                      MessageCase{8,
                                  65,
                                  {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x00, 0x08, 0x04, 0x01, 0x53, 0xF7},
                                  ParamId::Patchname0,
                                  "A"},
                      MessageCase{350,
                                  0,
                                  {0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x02, 0x5E, 0x00, 0x00, 0x00, 0xF7},
                                  ParamId::MainLevel,
                                  "0"},
                      MessageCase{320, 107, BuildDataSetMessage(AddressField(320), 107), ParamId::ChorusRate, "1.0"},
                      MessageCase{304, 107, BuildDataSetMessage(AddressField(304), 107), ParamId::DelayTime, "4/3"},
                      MessageCase{324, 5, BuildDataSetMessage(AddressField(324), 5), ParamId::ChorusPreDel, "2.5 ms"},
                      MessageCase{336, 20, BuildDataSetMessage(AddressField(336), 20), ParamId::ReverbTime, "2.0 s"}));

TEST(DecodeMessage, TheWahTypeComesFromTheMemoryWrittenInto) {
  // One message, decoded against two memories: its bytes cannot tell the pedal from the mode.
  const Bytes at180 = BuildDataSetMessage(AddressField(180), 1);
  EXPECT_EQ(DecodeMessage(at180, WithWahType(0)).params.at(0).id, ParamId::WAH1);
  EXPECT_EQ(DecodeMessage(at180, WithWahType(1)).params.at(0).id, ParamId::WAHMode);
  // Under Pedal 184 has no meaning, so the message is accepted and yields an empty list rather
  // than an error.
  EXPECT_TRUE(DecodeMessage(BuildDataSetMessage(AddressField(184), 9), WithWahType(0)).params.empty());
}

TEST(DecodeMessage, AMessageHoldingTheTypeDecidesItself) {
  // Nibbles for 178 (Pedal) to 181: the type and the pedal, in Auto memory.
  Bytes message{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x32, 0x00, 0x00, 0x03, 0x02};
  // The checksum covers the address and the data, which start at index 6, and has to be worked out
  // before it and the end byte are added.
  const Bytes body(message.begin() + 6, message.end());
  message.push_back(static_cast<std::uint8_t>(SysExChecksum(body)));
  message.push_back(0xF7);
  // The memory says Auto, but the message writes 0 to 178, and that must count before 180 is read.
  // The nibbles 3 and 2 then give the pedal 50; with the memory's type they would have been a
  // WAHMode.
  const Write write = DecodeMessage(message, WithWahType(1));
  ASSERT_EQ(write.params.size(), 2u);
  EXPECT_EQ(write.params[0].id, ParamId::WAHType);
  EXPECT_EQ(write.params[0].text, "Pedal");
  EXPECT_EQ(write.params[1].id, ParamId::WAH1);
  EXPECT_EQ(write.params[1].value, 50);
  EXPECT_STREQ(write.params[1].label, "WAH Pedal");
}

TEST(DecodeMessage, OnlyParametersWrittenWithBothNibbles) {
  // Two nibbles from 201: the low half of 200 and the high half of 202.
  Bytes message{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x49, 0x03, 0x02};
  message.push_back(static_cast<std::uint8_t>(SysExChecksum(Bytes(message.begin() + 6, message.end()))));
  message.push_back(0xF7);
  const Write write = DecodeMessage(message);
  // The write is still reported with its start and length, although it completes no parameter.
  EXPECT_EQ(write.address, 201);
  EXPECT_EQ(write.nibbles, 2);
  EXPECT_TRUE(write.params.empty());
}

TEST(DecodeMessage, ARefusedMessageRaisesItsReason) {
  Bytes message = BuildDataSetMessage(AddressField(200), 100);
  // Index 11 is the checksum, 13 for this message; flipping its lowest bit makes it 12, the two
  // numbers the error text names.
  message[11] ^= 1;
  try {
    DecodeMessage(message);
    FAIL() << "accepted";
  } catch (const MessageError& e) {
    EXPECT_EQ(e.Reason(), Rejection::Checksum);
    EXPECT_STREQ(e.what(), "checksum (got 12, want 13)");
  }
}

}  // namespace
}  // namespace corvan::device
