// The device's input on the ALSA sequencer: the client corvan-device with the port in, on
// libasound, every event turned back into the MIDI bytes it stands for.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>

#include "DeviceInput.h"

namespace corvan::tools {

class AlsaDeviceInput final : public DeviceInput {
 public:
  // nullptr when there is no ALSA sequencer; InputError when the port cannot be made.
  static std::unique_ptr<AlsaDeviceInput> Open();

  ~AlsaDeviceInput() override;
  AlsaDeviceInput(const AlsaDeviceInput&) = delete;
  AlsaDeviceInput& operator=(const AlsaDeviceInput&) = delete;

  std::string Description() const override;
  std::vector<pollfd> Descriptors() const override;
  void Take(const InputSink& sink) override;
  std::string Gone() const override { return {}; }
  void Stop() override {}

 private:
  AlsaDeviceInput() = default;

  snd_seq_t* seq_ = nullptr;
  snd_midi_event_t* decoder_ = nullptr;
  int client_ = -1;
  int port_ = -1;
};

}  // namespace corvan::tools
