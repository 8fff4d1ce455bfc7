// A simulated Corvan behind an output that spaces its messages as a slow device's port does:
// each message reaches the device a pause after the one before, and the output is drained only
// once the last one has arrived and its pause is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/SimulatedDevice.h"
#include "library/Summary.h"
#include "midi/MidiBackend.h"

namespace corvan::testing {

class PacedCorvan : public MidiBackend {
 public:
  using Clock = std::chrono::steady_clock;
  using Bytes = std::vector<std::uint8_t>;

  explicit PacedCorvan(std::chrono::milliseconds pause) : pause_(pause) {}

  std::vector<MidiDevice> InputDevices() override { return {{"Paced Corvan", 0, "paced"}}; }
  std::vector<MidiDevice> OutputDevices() override { return {{"Paced Corvan", 0, "paced"}}; }
  std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice&) override {
    return std::make_unique<Connection>(*this);
  }

  // Hands the device every message whose time has come.
  void Deliver() {
    const Clock::time_point now = Clock::now();
    while (!queue_.empty() && queue_.front().first <= now) {
      const Bytes bytes = std::move(queue_.front().second);
      queue_.pop_front();
      device.Receive(bytes);
      delivered.push_back(bytes);
    }
  }
  bool Drained() {
    Deliver();
    return queue_.empty() && Clock::now() >= lastStart_ + pause_;
  }

  // The whole patches the device got (their first message's index in delivered), and whether
  // each was whole: its three messages of 255, 155 and 13 bytes one after the other.
  std::vector<std::size_t> PatchStarts() const {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < delivered.size(); ++i)
      if (delivered[i].size() == 255) starts.push_back(i);
    return starts;
  }
  bool EveryPatchWhole() const {
    for (const std::size_t i : PatchStarts())
      if (i + 2 >= delivered.size() || delivered[i + 1].size() != 155 || delivered[i + 2].size() != 13) return false;
    return true;
  }
  // The patch name of each whole patch the device got, in order, as the library shows it.
  std::vector<std::string> PatchNames() const {
    std::vector<std::string> names;
    for (const std::size_t i : PatchStarts()) {
      device::SimulatedDevice alone;
      for (std::size_t m = i; m < i + 3 && m < delivered.size(); ++m) alone.Receive(delivered[m]);
      std::string name = library::Summarize(alone.Patch()).name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      names.push_back(name);
    }
    return names;
  }

  device::SimulatedDevice device;
  std::vector<Bytes> delivered;

 private:
  class Connection : public MidiOutputConnection {
   public:
    explicit Connection(PacedCorvan& corvan) : corvan_(corvan) {}
    void Send(const std::uint8_t* data, std::uint16_t length) override {
      const Clock::time_point now = Clock::now();
      const Clock::time_point start = std::max(now, corvan_.lastStart_ + corvan_.pause_);
      corvan_.queue_.emplace_back(start, Bytes(data, data + length));
      corvan_.lastStart_ = start;
      corvan_.Deliver();
    }
    bool Drained() override { return corvan_.Drained(); }
    void LetQueueDrain() override {
      while (!corvan_.Drained()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

   private:
    PacedCorvan& corvan_;
  };

  std::chrono::milliseconds pause_;
  std::deque<std::pair<Clock::time_point, Bytes>> queue_;
  Clock::time_point lastStart_{};
};

}  // namespace corvan::testing
