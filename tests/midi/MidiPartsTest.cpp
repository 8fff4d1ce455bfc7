// Small parts of the MIDI layer: the ALSA name the user sees, and the queue that carries blocks
// from the editor's thread to the JACK process thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "midi/ByteRing.h"
#include "midi/SystemMidiBackend.h"

namespace corvan {
namespace {

struct AlsaName {
  const char* rtMidi;
  const char* shown;
};

class AlsaPortName : public ::testing::TestWithParam<AlsaName> {};

TEST_P(AlsaPortName, LosesOnlyTheTrailingClientAndPortNumbers) {
  EXPECT_EQ(WithoutAlsaPortNumbers(GetParam().rtMidi), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AlsaPortName,
    ::testing::Values(AlsaName{"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
                      AlsaName{"Corvan USB:Corvan USB MIDI 1 24:0", "Corvan USB:Corvan USB MIDI 1"},
                      AlsaName{"UM-ONE:UM-ONE MIDI 1 128:15", "UM-ONE:UM-ONE MIDI 1"}, AlsaName{"Synth 20:0", "Synth"},
                      AlsaName{"Synth20:0", "Synth20:0"},  // no blank before the numbers
                      AlsaName{"Synth 20:", "Synth 20:"}, AlsaName{"Synth :0", "Synth :0"},
                      AlsaName{"Synth 20:0 ", "Synth 20:0 "}, AlsaName{"20:0", "20:0"}, AlsaName{"", ""},
                      AlsaName{"midi-monitor:input", "midi-monitor:input"}));

TEST(ByteRing, KeepsBlocksWholeAndInOrderAcrossTheWrap) {
  ByteRing ring(64);
  ASSERT_EQ(ring.Capacity(), 64u);
  std::uint8_t next = 0;
  std::uint8_t expected = 0;
  // Blocks of 13 bytes after a 2-byte header do not divide 64, so every position of the wrap
  // is met.
  for (int round = 0; round < 200; ++round) {
    std::uint8_t block[13];
    for (auto& b : block) b = next++;
    const std::uint16_t length = sizeof block;
    ASSERT_TRUE(ring.Write(&length, 2, block, length));
    // Leave two blocks queued so the next write meets a partly full ring.
    while (ring.Readable() > 30) {
      std::uint16_t size = 0;
      ring.Peek(0, &size, 2);
      ASSERT_EQ(size, 13);
      std::uint8_t got[13];
      ring.Peek(2, got, size);
      ring.Consume(2u + size);
      for (std::uint8_t b : got) ASSERT_EQ(b, expected++);
    }
  }
  EXPECT_EQ(ring.Readable(), 30u);
}

TEST(ByteRing, RefusesWhatDoesNotFitAndTakesNothingOfIt) {
  ByteRing ring(64);
  std::vector<std::uint8_t> block(40, 7);
  ASSERT_TRUE(ring.Write(block.data(), 2, block.data(), 40));
  EXPECT_FALSE(ring.Write(block.data(), 2, block.data(), 21));
  EXPECT_EQ(ring.Readable(), 42u);
  EXPECT_TRUE(ring.Write(block.data(), 2, block.data(), 20));
  EXPECT_EQ(ring.Free(), 0u);
}

TEST(ByteRing, OneWriterAndOneReaderThreadSeeEveryByteInOrder) {
  ByteRing ring(1024);
  constexpr std::uint32_t kBlocks = 100000;
  std::thread reader([&] {
    std::uint32_t expected = 0;
    while (expected < kBlocks) {
      if (ring.Readable() < 8) continue;
      std::uint32_t header = 0;
      std::uint32_t value = 0;
      ring.Peek(0, &header, 4);
      ring.Peek(4, &value, 4);
      ring.Consume(8);
      ASSERT_EQ(header, 4u);
      ASSERT_EQ(value, expected);
      ++expected;
    }
  });
  const std::uint32_t header = 4;
  for (std::uint32_t value = 0; value < kBlocks;)
    if (ring.Write(&header, 4, &value, 4)) ++value;
  reader.join();
}

}  // namespace
}  // namespace corvan
