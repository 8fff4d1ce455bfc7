// The send route: message first, then the image; failures leave the image alone.
#include <gtest/gtest.h>

#include <array>

#include "protocol/DataSet.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace corvan {
namespace {

using testing::RecordingPort;
using Bytes = std::vector<std::uint8_t>;

// Checks that a session sends a parameter through its port, and only after a successful send
// stores it in the image and tells the observer. Message builds the expected bytes with the same
// builder functions for an address and value, and RecordingPort keeps what was sent or fails on
// request. A patch name takes the same route as thirteen single-character parameters at the even
// addresses 8 to 32.
Bytes Message(std::int32_t address, std::int32_t value) { return BuildDataSetMessage(AddressField(address), value); }

TEST(SendParam, SendsThenStores) {
  RecordingPort port;
  PatchSession session(port);
  session.SendParam(200, 100.0f);
  ASSERT_EQ(port.sent.size(), 1u);
  EXPECT_EQ(port.sent[0], Message(200, 100));
  EXPECT_EQ(session.LastMessage(), port.sent[0]);
  EXPECT_EQ(session.Image()[210], 6);
  EXPECT_EQ(session.Image()[211], 4);
}

struct TruncCase {
  float value;
  std::int32_t device;
};
class TruncationTest : public ::testing::TestWithParam<TruncCase> {};

// The rows tell truncation from its neighbours: rounding would turn 35.99 into 36, and rounding
// down would turn -0.5 into -1. The message and the image must both carry the truncated value.
TEST_P(TruncationTest, TruncatesTowardZero) {
  RecordingPort port;
  PatchSession session(port);
  session.SendParam(338, GetParam().value);
  EXPECT_EQ(port.sent.at(0), Message(338, GetParam().device));
  EXPECT_EQ(session.Image().GetParam(338), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Values, TruncationTest,
                         ::testing::Values(TruncCase{35.99f, 35}, TruncCase{36.0f, 36}, TruncCase{0.5f, 0},
                                           TruncCase{99.9f, 99}, TruncCase{0.0001f, 0}, TruncCase{100.0001f, 100},
                                           TruncCase{-0.5f, 0}));

// After the failure LastMessage holds the message that was attempted, value 100, while the image
// still holds 30 from the send that worked. The port records only the successful one.
TEST(SendParam, FailedSendKeepsImageAndLastMessage) {
  RecordingPort port;
  PatchSession session(port);
  session.SendParam(200, 30);
  port.FailNext();
  EXPECT_THROW(session.SendParam(200, 100), EmidioutputError);
  EXPECT_EQ(session.Image().GetParam(200), 30);
  EXPECT_EQ(session.LastMessage(), Message(200, 100));
  EXPECT_EQ(port.sent.size(), 1u);
}

// The observer hears each parameter once it has gone out and been stored, with the value the
// image held before; a send that fails is not heard of.
TEST(SendParam, ObserverHearsWhatWasSentAndStored) {
  RecordingPort port;
  PatchSession session(port);
  std::vector<std::array<std::int32_t, 3>> heard;
  // Each triple is address, old value, new value.
  session.SetParamObserver([&](std::int32_t a, std::int32_t o, std::int32_t n) { heard.push_back({a, o, n}); });
  // The observer gets the truncated 30, not 30.9, and that 30 is then the old value of the next
  // send.
  session.SendParam(200, 30.9f);
  session.SendParam(200, 100);
  port.FailNext();
  EXPECT_THROW(session.SendParam(200, 7), EmidioutputError);
  port.Heal();
  session.SendPatchName("A");
  // Two successful sends plus thirteen name characters; the failed 7 adds no entry.
  ASSERT_EQ(heard.size(), 2u + 13u);
  EXPECT_EQ(heard[0], (std::array<std::int32_t, 3>{200, 0, 30}));
  EXPECT_EQ(heard[1], (std::array<std::int32_t, 3>{200, 30, 100}));
  EXPECT_EQ(heard[2], (std::array<std::int32_t, 3>{8, 0, 65}));
  // Entry 14 is the last name character: index 2 + 12, address 8 + 2 * 12 = 32. Its value 32 is
  // the code of the padding space.
  EXPECT_EQ(heard[14], (std::array<std::int32_t, 3>{32, 0, 32}));
  // Clearing the observer must not stop sending; the next send simply adds nothing to the 15
  // entries.
  session.SetParamObserver(nullptr);
  session.SendParam(202, 1);
  EXPECT_EQ(heard.size(), 15u);
}

TEST(SendParam, NoMessageBeforeTheFirst) {
  RecordingPort port;
  PatchSession session(port);
  EXPECT_TRUE(session.LastMessage().empty());
}

// The string must hold at least 13 characters, since the loop indexes it unchecked. The cast keeps
// codes above 127 positive where char is signed: 0xC4 becomes 196, not -60.
std::vector<Bytes> NameMessages(const std::string& thirteen) {
  std::vector<Bytes> out;
  for (int i = 0; i < 13; ++i) out.push_back(Message(8 + 2 * i, static_cast<std::uint8_t>(thirteen[i])));
  return out;
}

struct NameCase {
  std::string typed;
  std::string sent;  // the 13 characters that go out
};
class SendPatchNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SendPatchNameTest, SendsThirteenCharactersInAddressOrder) {
  RecordingPort port;
  PatchSession session(port);
  session.SendPatchName(GetParam().typed);
  // Comparing the whole list checks the number and order of the messages as well as their bytes.
  EXPECT_EQ(port.sent, NameMessages(GetParam().sent));
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(session.Image().GetParam(8 + 2 * i), static_cast<std::uint8_t>(GetParam().sent[i])) << i;
}

// Short names are padded with spaces to 13 characters, so an empty one sends 13 spaces and clears
// the old name; a fourteenth character is dropped.
INSTANTIATE_TEST_SUITE_P(Names, SendPatchNameTest,
                         ::testing::Values(NameCase{"AB", "AB           "}, NameCase{"", "             "},
                                           NameCase{"CLEAN CRUNCH!", "CLEAN CRUNCH!"},
                                           NameCase{"FOURTEEN CHARS", "FOURTEEN CHAR"},
                                           NameCase{"\xC4\xE9\xFF\x89", "\xC4\xE9\xFF\x89         "}));

// 0x89 is 137 = 8 * 16 + 9, and address 8 maps to entries 18 and 19.
TEST(SendPatchName, CodeAbove127StoredAsNibbles) {
  RecordingPort port;
  PatchSession session(port);
  session.SendPatchName("\x89");
  EXPECT_EQ(session.Image()[18], 8);
  EXPECT_EQ(session.Image()[19], 9);
}

// Characters go out and are stored one at a time, with no rollback: A, B and C stay in the image
// when D fails.
TEST(SendPatchName, FailureStopsAtTheFailingCharacter) {
  RecordingPort port;
  PatchSession session(port);
  port.FailAt(4);  // the fourth character, address 14
  EXPECT_THROW(session.SendPatchName("ABCDEFG"), EmidioutputError);
  ASSERT_EQ(port.sent.size(), 3u);
  EXPECT_EQ(session.Image().GetParam(8), 'A');
  EXPECT_EQ(session.Image().GetParam(10), 'B');
  EXPECT_EQ(session.Image().GetParam(12), 'C');
  // From the failing address on, nothing is stored and no later character is tried, though
  // LastMessage already shows D.
  for (int a = 14; a <= 32; a += 2) EXPECT_EQ(session.Image().GetParam(a), 0) << a;
  EXPECT_EQ(session.LastMessage(), Message(14, 'D'));
}

}  // namespace
}  // namespace corvan
