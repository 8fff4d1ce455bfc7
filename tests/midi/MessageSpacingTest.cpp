// The spacing of messages within and across JACK periods, as the process callback plans it, and
// the message pause of the output port over a fake device list: kept across opens and device
// changes, and the one report of messages that could not be delivered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "midi/MessageSpacing.h"
#include "midi/TMidiOutput.h"
#include "tests/support/FakeMidiBackend.h"

namespace corvan {
namespace {

using testing::FakeMidiBackend;
using Names = std::vector<std::string>;
using Offsets = std::vector<std::uint32_t>;

// One row of the table: the length of expected sets how many periods the test runs, so an empty
// entry in it stands for a period that must start no block.
struct SpacingCase {
  const char* name;
  std::uint32_t pause;                // frames
  std::uint32_t frames;               // per period
  std::vector<std::size_t> arrivals;  // blocks newly queued before each period
  std::vector<Offsets> expected;      // the offsets each period gives
};

class PeriodPlans : public ::testing::TestWithParam<SpacingCase> {};

// Plays the process callback's part: one MessageSpacing lives through all periods of a case, so a
// pause begun in one period can end in a later one.
TEST_P(PeriodPlans, EachBlockStartsAtTheFirstFrameThePauseAllows) {
  const SpacingCase& c = GetParam();
  MessageSpacing spacing;
  spacing.SetPause(c.pause);
  std::size_t queued = 0;
  std::vector<Offsets> planned;
  for (std::size_t period = 0; period < c.expected.size(); ++period) {
    // Arrivals may be shorter than expected; the periods beyond it queue nothing new and only work
    // off what is left.
    queued += period < c.arrivals.size() ? c.arrivals[period] : 0;
    planned.push_back(PlanPeriod(spacing, c.frames, queued));
    // Each offset planned is one block taken from the queue, so the next period is offered only
    // the rest.
    queued -= planned.back().size();
  }
  EXPECT_EQ(planned, c.expected);
  EXPECT_EQ(queued, 0u) << "every block went out";
}

// In RemainderCarriesIntoTheNextPeriod the sixth block starts at 240, so the seventh is due at
// 288, which is frame 32 of the next period. In ABlockAfterAQuietSpellGoesAtOnce five periods
// (1280 frames) outlast the pause of 960, so the late block starts at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PeriodPlans,
    ::testing::Values(
        SpacingCase{"BackToBack", 0, 256, {3}, {{0, 0, 0}}},
        SpacingCase{"WithinOnePeriod", 48, 256, {6}, {{0, 48, 96, 144, 192, 240}}},
        SpacingCase{"RemainderCarriesIntoTheNextPeriod", 48, 256, {8}, {{0, 48, 96, 144, 192, 240}, {32, 80}}},
        // 20 ms at 48 kHz in periods of 256 frames: 960 frames is three periods and 192 frames.
        SpacingCase{"PauseLongerThanAPeriod", 960, 256, {3}, {{0}, {}, {}, {192}, {}, {}, {}, {128}}},
        SpacingCase{"PauseOfExactlyOnePeriod", 256, 256, {3}, {{0}, {0}, {0}}},
        SpacingCase{"ABlockAfterAQuietSpellGoesAtOnce", 960, 256, {1, 0, 0, 0, 0, 1}, {{0}, {}, {}, {}, {}, {0}}},
        SpacingCase{"ABlockQueuedInsideThePauseWaitsForItsEnd", 300, 256, {1, 1}, {{0}, {44}}},
        SpacingCase{"PauseEndingOnTheLastFrameOfAPeriod", 255, 256, {2}, {{0, 255}}},
        SpacingCase{"PauseEndingOnThePeriodsEnd", 256, 256, {2, 0}, {{0}, {0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 1 ms at 44100 Hz is 44.1 frames and gives 45; 7 ms is 308.7 and gives 309. A negative pause or a
// rate of zero gives no pause.
TEST(PauseFrames, RoundUpSoThatThePauseIsNeverShorter) {
  struct Case {
    int milliseconds;
    std::uint32_t rate;
    std::uint32_t frames;
  };
  for (const Case& c : {Case{0, 48000, 0}, Case{-5, 48000, 0}, Case{20, 48000, 960}, Case{1, 44100, 45},
                        Case{7, 44100, 309}, Case{100, 96000, 9600}, Case{100, 0, 0}})
    EXPECT_EQ(PauseFrames(c.milliseconds, c.rate), c.frames) << c.milliseconds << " ms at " << c.rate;
}

class OutputPause : public ::testing::Test {
 protected:
  // Declared before port, which is built from it: members are initialised in the order of their
  // declaration.
  std::shared_ptr<FakeMidiBackend> backend = std::make_shared<FakeMidiBackend>(Names{}, Names{"Synth A", "Corvan USB"});
  TMidiOutput port{backend};
  const std::uint8_t block[2] = {0xF0, 0xF7};

  // Turns the port's own exception into its text for comparison; an exception of another type
  // passes through and fails the test.
  std::string Report(const std::function<void()>& work) {
    try {
      work();
    } catch (const EmidioutputError& e) {
      return e.what();
    }
    return "(none)";
  }
};

TEST_F(OutputPause, IsKeptAcrossCloseOpenAndDeviceChanges) {
  EXPECT_EQ(port.MessagePause(), 0);
  port.Open();
  port.SetMessagePause(20);
  port.Close();
  port.SetDeviceID(1);
  port.Open();
  port.Close();
  port.SetMessagePause(0);
  port.Open();
  using Pauses = std::vector<std::pair<std::string, int>>;
  // Four entries from three opens: setting 20 on the open port reaches the device at once, while
  // setting 0 on the closed port shows only with the next open.
  EXPECT_EQ(backend->pauses, (Pauses{{"Synth A", 0}, {"Synth A", 20}, {"Corvan USB", 20}, {"Corvan USB", 0}}));
  EXPECT_EQ(port.MessagePause(), 0);
}

TEST_F(OutputPause, ValuesBeyondTheRangeTakeTheNearerEnd) {
  // Only the first pair names its type; the list takes its element type from it.
  for (auto [given, kept] : {std::pair{-1, 0}, {0, 0}, {100, 100}, {101, 100}, {5000, 100}}) {
    port.SetMessagePause(given);
    EXPECT_EQ(port.MessagePause(), kept) << given;
  }
}

TEST_F(OutputPause, LostMessagesAreReportedOnceWithTheirCount) {
  port.SetProductName("Corvan USB");
  port.Open();
  EXPECT_NO_THROW(port.Poll());
  backend->lose = {7, "the JACK server has stopped"};
  EXPECT_EQ(Report([&] { port.Poll(); }),
            "7 MIDI messages could not be delivered to Corvan USB: the JACK server has stopped");
  EXPECT_NO_THROW(port.Poll()) << "once";
  backend->lose = {1, "the device is no longer there"};
  // A pending loss is raised by whichever call comes first, Poll or SendLong. SendLong raises
  // before it sends, so its block must be handed over again.
  EXPECT_EQ(Report([&] { port.SendLong(block, 2); }),
            "1 MIDI message could not be delivered to Corvan USB: the device is no longer there");
  EXPECT_TRUE(backend->sent.empty()) << "the send that reported sent nothing";
  port.SendLong(block, 2);
  EXPECT_EQ(backend->sent.size(), 1u);
}

TEST_F(OutputPause, MessagesLostWhileClosingAreReportedAfterTheClose) {
  port.Open();
  backend->lose = {3, "the device is no longer there"};
  port.Close();
  // The port is closed here, yet Poll still raises the loss and names the device it was open on.
  EXPECT_EQ(Report([&] { port.Poll(); }),
            "3 MIDI messages could not be delivered to Synth A: the device is no longer there");
  EXPECT_NO_THROW(port.Poll());
}

}  // namespace
}  // namespace corvan
