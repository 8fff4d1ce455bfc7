// The simulated device: byte streams as a MIDI input takes them, each reason a message is
// refused, and a whole patch received and saved back byte for byte.
#include <gtest/gtest.h>

#include "device/SimulatedDevice.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan::device {
namespace {

using testing::Bytes;

// Builds messages byte by byte and feeds them to a SimulatedDevice, then looks at what it reports,
// what its memory holds and what it saves. Receive takes any slice of a stream and returns the
// messages completed in it; the listener also hears of those that Flush closes when the stream
// ends. An accepted message writes its nibbles to memory, and Patch and SavePatch turn that memory
// back into the three messages of a patch. The table of streams covers the reasons for refusal,
// and the later tests send whole patches.
Bytes Message(std::int32_t address, Bytes data, int checksumDelta = 0) {
  Bytes m(kExclusiveHeader.begin(), kExclusiveHeader.end());
  const auto field = AddressField(address);
  // The checksum covers the address and the data but not the header, so these are gathered apart
  // before they join the message.
  Bytes body(field.begin(), field.end());
  body.insert(body.end(), data.begin(), data.end());
  m.insert(m.end(), body.begin(), body.end());
  // The mask keeps a shifted checksum a data byte. For address 200 and nibbles 6 and 4 the sum is
  // 32 + 1 + 72 + 6 + 4 = 115, so the checksum is 128 - 115 = 13, and a delta of 1 sends 14.
  m.push_back(static_cast<std::uint8_t>((SysExChecksum(body) + checksumDelta) & 0x7F));
  m.push_back(0xF7);
  return m;
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Thirteen bytes: six of header, three of address, the nibbles 6 and 4 (6 * 16 + 4 = 100), the
// checksum and F7.
const Bytes kVolume100 = BuildDataSetMessage(AddressField(200), 100);

// What one message came to: "ok" or the reason.
std::string Outcome(const Received& r) { return r.ok ? "ok" : ReasonName(r.reason); }

// The outcomes are listed in stream order. An empty list means that no message ever began, as with
// stray data bytes.
struct StreamCase {
  const char* what;
  Bytes stream;
  std::vector<std::string> outcomes;  // after the stream has ended
};
class Streams : public ::testing::TestWithParam<StreamCase> {};
TEST_P(Streams, GiveOneOutcomePerMessage) {
  const StreamCase& c = GetParam();
  SimulatedDevice device;
  std::vector<std::string> seen;
  // The listener is set before the first byte is sent, since it hears only of messages that finish
  // after that.
  device.SetListener([&](const Received& r) { seen.push_back(Outcome(r)); });
  const auto returned = device.Receive(c.stream);
  // Closes a message still waiting for its end, which is then reported as truncated. Without it
  // the case whose stream ends inside a message would see no outcome.
  device.Flush();
  EXPECT_EQ(seen, c.outcomes);
  // What Flush reports reaches the listener but is not in this return value, so the two counts may
  // differ.
  EXPECT_LE(returned.size(), seen.size());
  // A refused message changes nothing.
  if (std::find(seen.begin(), seen.end(), "ok") == seen.end()) {
    EXPECT_EQ(device.Memory(), DeviceMemory{});
  }
}
const Bytes kHeaderOnly(kExclusiveHeader.begin(), kExclusiveHeader.end());
// The checks have an order: header, address, length, data, checksum. Rows with two faults pin it,
// and rows such as the first address byte carry a matching checksum so that only the named fault
// can refuse them. Two nibbles at 386 end on the last address, 387; a third is a length fault.
// Once a status byte has cut a message, the leftovers up to the next F0 give no outcome. Real-time
// bytes do not cut it.
INSTANTIATE_TEST_SUITE_P(
    Table, Streams,
    ::testing::Values(StreamCase{"accepted", kVolume100, {"ok"}},
                      StreamCase{"cut by an F0, which starts the next",
                                 Bytes(kVolume100.begin(), kVolume100.begin() + 10) + kVolume100,
                                 {"truncated", "ok"}},
                      StreamCase{"cut by a note on",
                                 Bytes(kVolume100.begin(), kVolume100.begin() + 10) + Bytes{0x90, 0x40, 0x7F, 0xF7},
                                 {"truncated"}},
                      StreamCase{
                          "the stream ends inside it", Bytes(kVolume100.begin(), kVolume100.end() - 1), {"truncated"}},
                      StreamCase{"manufacturer",
                                 Bytes{0xF0, 0x42, 0x00, 0x00, 0x23, 0x12, 0x20, 0x01, 0x48, 0x06, 0x04, 0x0D, 0xF7},
                                 {"header"}},
                      StreamCase{"too short for a header", Bytes{0xF0, 0x41, 0xF7}, {"header"}},
                      StreamCase{"header before a bad checksum",
                                 Bytes{0xF0, 0x41, 0x00, 0x00, 0x23, 0x13, 0x20, 0x01, 0x48, 0x06, 0x04, 0x00, 0xF7},
                                 {"header"}},
                      StreamCase{"first address byte",
                                 Bytes{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12, 0x21, 0x01, 0x48, 0x06, 0x04, 0x0C, 0xF7},
                                 {"address"}},
                      StreamCase{"address 388", Message(388, {0x00, 0x00}), {"address"}},
                      StreamCase{"no address field", kHeaderOnly + Bytes{0x20, 0x01, 0xF7}, {"address"}},
                      StreamCase{"no data", kHeaderOnly + Bytes{0x20, 0x01, 0x48, 0x17, 0xF7}, {"length"}},
                      StreamCase{"data past 387", Message(386, {0x00, 0x00, 0x00}), {"length"}},
                      StreamCase{"last nibble at 387", Message(386, {0x01, 0x02}), {"ok"}},
                      StreamCase{"a byte that is no nibble", Message(200, {0x10, 0x04}), {"data"}},
                      StreamCase{"data before a bad checksum", Message(200, {0x10, 0x04}, 1), {"data"}},
                      StreamCase{"checksum", Message(200, {0x06, 0x04}, 1), {"checksum"}},
                      StreamCase{"junk between messages",
                                 Bytes{0x01, 0xF7, 0x90, 0x40} + kVolume100 + Bytes{0x7F, 0x03, 0xF7} + kVolume100,
                                 {"ok", "ok"}},
                      StreamCase{"real-time bytes inside",
                                 Bytes{0xF0, 0xF8, 0x41, 0x00, 0x00, 0xFE, 0x23, 0x12, 0x20, 0x01, 0x48, 0x06, 0x04,
                                       0xFA, 0x0D, 0xFF, 0xF7},
                                 {"ok"}},
                      StreamCase{"nothing but junk", Bytes{0x00, 0x7F, 0xF7, 0xF8, 0x80}, {}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) {
      std::string name;
      // GoogleTest allows only letters, digits and underscores here, so address 388 becomes
      // address_388. The cast is needed because isalnum is undefined for negative values.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(SimulatedDevice, AcceptedMessageSaysWhatItWrote) {
  SimulatedDevice device;
  const auto received = device.Receive(kVolume100);
  ASSERT_EQ(received.size(), 1u);
  const Received& r = received[0];
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, kVolume100);
  EXPECT_EQ(r.address, 200);
  EXPECT_EQ(r.nibbles, 2);
  ASSERT_EQ(r.params.size(), 1u);
  EXPECT_STREQ(r.params[0].Name(), "AmpVol");
  EXPECT_EQ(r.params[0].value, 100);
  EXPECT_EQ(r.params[0].text, "100");
  EXPECT_EQ(device.Memory().Value(200), 100);
}

TEST(SimulatedDevice, RejectionSaysWhy) {
  SimulatedDevice device;
  const auto r = device.Receive(Message(200, {0x06, 0x04}, 1));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0].ok);
  EXPECT_EQ(r[0].reason, Rejection::Checksum);
  // The detail is in decimal and gives the received checksum before the computed one.
  EXPECT_EQ(r[0].detail, "got 14, want 13");
  EXPECT_EQ(r[0].bytes.size(), 13u);
}

TEST(SimulatedDevice, AMessageSplitAcrossReads) {
  SimulatedDevice device;
  int accepted = 0;
  device.SetListener([&](const Received& r) { accepted += r.ok; });
  for (std::size_t i = 0; i < kVolume100.size(); ++i) {
    // One byte per call: the device has to keep the unfinished message between calls. Only the
    // thirteenth byte, F7, returns a message; the twelve before it return none.
    const auto done = device.Receive(std::span(kVolume100).subspan(i, 1));
    EXPECT_EQ(done.size(), i + 1 == kVolume100.size() ? 1u : 0u) << i;
  }
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(device.Memory().Value(200), 100);
}

TEST(SimulatedDevice, TheThreeBlocksOfAShortFile) {
  // A 300-byte file: the first message whole, the second cut off and filled with 26 to 423,
  // so neither it nor the "third message" of thirteen 26s ever ends.
  PatchImage image;
  ReadPatchFile(CORVAN_DEFAULT_SYX, image);
  // The fill value 26 is below 128, so the device takes it as data and keeps waiting for an end
  // byte. The third block is nothing but fill and has no F0 to start a message of its own.
  for (int i = 301; i <= kPatchSize; ++i) image[i] = kShortFileFill;
  SimulatedDevice device;
  std::vector<std::string> seen;
  device.SetListener([&](const Received& r) { seen.push_back(Outcome(r)); });
  SendPatch(image, device);
  EXPECT_EQ(seen, (std::vector<std::string>{"ok"}));
  // The second and third blocks have run together into one open message, hence one truncated
  // outcome and not two.
  device.Flush();
  EXPECT_EQ(seen, (std::vector<std::string>{"ok", "truncated"}));
  EXPECT_EQ(device.Memory().Value(200), 50) << "the first block was written";
  EXPECT_EQ(device.Memory().Value(350), 0) << "the second was not";
}

TEST(SimulatedDevice, AWholePatchReceivedSavesAsThatPatch) {
  for (const PatchImage& patch : {[] {
                                    PatchImage p;
                                    ReadPatchFile(CORVAN_DEFAULT_SYX, p);
                                    return p;
                                  }(),
                                  testing::SamplePatch(3), testing::SamplePatch(11)}) {
    SimulatedDevice device;
    std::vector<Received> seen;
    device.SetListener([&](const Received& r) { seen.push_back(r); });
    SendPatch(patch, device);
    ASSERT_EQ(seen.size(), 3u);
    for (const Received& r : seen) EXPECT_TRUE(r.ok) << ReasonName(r.reason) << " " << r.detail;
    // The first two messages meet without a gap: 0 + 244 = 244, and 244 + 144 = 388 covers
    // addresses 0 to 387. The third writes address 2 again.
    EXPECT_EQ(seen[0].address, 0);
    EXPECT_EQ(seen[0].nibbles, 244);
    EXPECT_EQ(seen[1].address, 244);
    EXPECT_EQ(seen[1].nibbles, 144);
    EXPECT_EQ(seen[2].address, 2);
    ASSERT_EQ(seen[2].params.size(), 1u);
    EXPECT_STREQ(seen[2].params[0].Name(), "Algorithm");
    // Equal bytes mean that the headers, address fields and checksums rebuilt from memory match
    // too, not just the values.
    EXPECT_EQ(device.Patch().Bytes(), patch.Bytes());
  }
}

TEST(SimulatedDevice, FirstBlockOfTheDefaultPatchListsItsParameters) {
  PatchImage patch;
  ReadPatchFile(CORVAN_DEFAULT_SYX, patch);
  SimulatedDevice device;
  const auto r = device.Receive(patch.Bytes(kFirstMessage));
  ASSERT_EQ(r.size(), 1u);
  // The algorithm, 13 characters, and the controls up to 242 (the WAH in Auto: 180 to 186 are
  // the mode, the polarity and the two knobs; 190 is the rate knob).
  EXPECT_EQ(r[0].params.size(), 1u + 13u + 40u);
  // The block holds 244 / 2 = 122 values but lists 54 parameters, so not every address pair it
  // writes is reported.
  EXPECT_STREQ(r[0].params.front().Name(), "Algorithm");
  EXPECT_STREQ(r[0].params.back().Name(), "EQLevel");
}

TEST(SimulatedDevice, EditsAfterAPatchAreSavedAndTheFileIsSafe) {
  PatchImage patch;
  ReadPatchFile(CORVAN_DEFAULT_SYX, patch);
  SimulatedDevice device;
  SendPatch(patch, device);
  // Sent after the patch, since the first block also writes address 200 and would overwrite the
  // edit.
  device.SendLong(kVolume100.data(), static_cast<std::uint16_t>(kVolume100.size()));
  testing::TempFolder folder;
  const std::string path = folder.Path("out.syx");
  device.SavePatch(path);
  PatchImage saved;
  ReadPatchFile(path, saved);
  EXPECT_EQ(saved.GetParam(200), 100);
  patch.StoreParam(200, 100);
  // The edit changes data under the first message's checksum, so the expected image needs a new
  // one before it can equal the saved file.
  RecomputeChecksums(patch);
  EXPECT_EQ(saved, patch);
  // The first save has made out.syx a plain file, so no folder of that name can exist and writing
  // below it must throw.
  EXPECT_THROW(device.SavePatch(folder.Path("out.syx/under-a-file.syx")), EInOutError);
}

TEST(SimulatedDevice, DefaultMemorySavesAsTheCommittedDefaultPatch) {
  SimulatedDevice device;
  // Load fills the memory directly, without messages, so this compares the built-in defaults with
  // the default file.
  device.Load(DefaultMemory());
  EXPECT_EQ(device.Patch().Bytes(), testing::ReadFileBytes(CORVAN_DEFAULT_SYX));
}

}  // namespace
}  // namespace corvan::device
