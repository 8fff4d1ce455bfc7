// A MIDI output for tests: records every block handed to it and can be told to fail.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/MidiSender.h"

namespace corvan::testing {

class RecordingPort : public MidiSender {
 public:
  using Block = std::vector<std::uint8_t>;

  void SendLong(const std::uint8_t* data, std::uint16_t length) override {
    ++calls;
    if (failAtCall && calls >= *failAtCall && (failAlways || calls == *failAtCall))
      throw EmidioutputError("MIDI output refused the message");
    sent.emplace_back(data, data + length);
  }

  // Fails the n-th call (1-based) and, with always, every call after it too.
  void FailAt(int n, bool always = true) {
    failAtCall = n + calls;
    failAlways = always;
  }
  void FailNext() { FailAt(1); }
  void Heal() { failAtCall.reset(); }
  void Clear() { sent.clear(); }

  std::vector<Block> sent;
  int calls = 0;
  std::optional<int> failAtCall;
  bool failAlways = true;
};

// A port that takes the bytes and forgets them, for benchmarks.
class DiscardingPort : public MidiSender {
 public:
  void SendLong(const std::uint8_t* data, std::uint16_t length) override {
    sink = static_cast<std::uint8_t>(data[0] ^ data[length - 1]);
  }
  volatile std::uint8_t sink = 0;
};

// A discarding port that counts what it was given: the bytes a command puts on the cable.
class ByteCountingPort : public DiscardingPort {
 public:
  void SendLong(const std::uint8_t* data, std::uint16_t length) override {
    bytes += length;
    DiscardingPort::SendLong(data, length);
  }
  long long bytes = 0;
};

}  // namespace corvan::testing
