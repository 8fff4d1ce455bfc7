// Where consecutive messages start within JACK periods when they must lie a least number of
// frames apart: the next block goes at the first frame it is allowed, and what is left of the
// pause at a period's end carries into the next period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvan {

class MessageSpacing {
 public:
  // Frames from the start of one message to the start of the next; 0 is back to back.
  void SetPause(std::uint32_t frames) { pause_ = frames; }
  std::uint32_t Pause() const { return pause_; }

  // The offset at which the next block may go in the current period of frames frames, or none
  // when it must wait for a later period.
  std::optional<std::uint32_t> NextOffset(std::uint32_t frames) const {
    if (wait_ >= frames) return std::nullopt;
    return static_cast<std::uint32_t>(wait_);
  }

  // A block went out at offset in the current period: the next may start a pause later.
  void Placed(std::uint32_t offset) { wait_ = static_cast<std::uint64_t>(offset) + pause_; }

  // The current period of frames frames has ended; a pause that reaches beyond it goes on.
  void EndPeriod(std::uint32_t frames) { wait_ = wait_ > frames ? wait_ - frames : 0; }

  // Frames from the start of the current period until the next block may go.
  std::uint64_t Wait() const { return wait_; }

 private:
  std::uint32_t pause_ = 0;
  std::uint64_t wait_ = 0;
};

// One period's plan for blocks that all fit: the offsets of those that go in it, in order.
// The spacing is left as the period's end leaves it.
inline std::vector<std::uint32_t> PlanPeriod(MessageSpacing& spacing, std::uint32_t frames, std::size_t blocks) {
  std::vector<std::uint32_t> offsets;
  while (offsets.size() < blocks) {
    const std::optional<std::uint32_t> offset = spacing.NextOffset(frames);
    if (!offset) break;
    offsets.push_back(*offset);
    spacing.Placed(*offset);
  }
  spacing.EndPeriod(frames);
  return offsets;
}

// A pause in milliseconds as frames at a sample rate, rounded up so that it is never shorter.
inline std::uint32_t PauseFrames(int milliseconds, std::uint32_t sampleRate) {
  if (milliseconds <= 0) return 0;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(milliseconds) * sampleRate + 999) / 1000);
}

}  // namespace corvan
