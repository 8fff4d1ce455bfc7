// The device's input on JACK: the client corvan-device with the MIDI input port in, on libjack.
// It never starts a server.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "DeviceInput.h"
#include "midi/ByteRing.h"

namespace corvan {
class JackCallbackRoute;
}

namespace corvan::tools {

inline constexpr const char* kDeviceClientName = "corvan-device";
inline constexpr const char* kDeviceInputPortName = "in";

class JackDeviceInput final : public DeviceInput {
 public:
  // Far more than the process thread hands over between two wake-ups of the main thread.
  static constexpr std::size_t kQueueBytes = 1u << 20;

  // nullptr when no JACK server runs; InputError when one runs but the port cannot be made
  // (another client already has the name, for one).
  static std::unique_ptr<JackDeviceInput> Open();

  ~JackDeviceInput() override;
  JackDeviceInput(const JackDeviceInput&) = delete;
  JackDeviceInput& operator=(const JackDeviceInput&) = delete;

  std::string Description() const override;
  std::vector<pollfd> Descriptors() const override;
  void Take(const InputSink& sink) override;
  std::string Gone() const override;
  void Stop() override;

  // A server running periods runs one far more often than this.
  static constexpr std::int64_t kQuietLimitNs = 500'000'000;

 private:
  friend struct JackInputCallbacks;
  JackDeviceInput();
  int Process(std::uint32_t frames);
  void Wake();
  void Close();

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  JackCallbackRoute* route_ = nullptr;  // what libjack's callbacks reach this input through
  int wakeFd_ = -1;                     // an eventfd the JACK threads write to when there is something to take
  ByteRing queue_;
  std::uint64_t lostPending_ = 0;  // the process thread's own: bytes lost since the last event queued
  // Set by libjack's shutdown notice, which may come late or not at all, or by Gone when no period
  // has run for kQuietLimit and the server does not answer.
  mutable std::atomic<bool> serverGone_{false};
  std::atomic<std::int64_t> lastPeriodNs_{0};  // steady clock, written by the process thread
  bool stopped_ = false;
  std::vector<std::uint8_t> event_;  // the main thread's copy of one event
};

}  // namespace corvan::tools
