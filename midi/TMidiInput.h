// The MIDI input port component: a device chosen by number or by name and remembered. The
// editor receives nothing, so the port is never opened.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "midi/MidiBackend.h"

namespace corvan {

class EMidiInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TMidiInput {
 public:
  // On the system's devices. The port sets itself to device 0; with no input device at all it
  // stays on 0 with an empty name (the start-up selection then reports it).
  TMidiInput();
  explicit TMidiInput(std::shared_ptr<MidiBackend> backend);

  int DeviceID() const { return deviceId_; }
  // Raises EMidiInputError "Invalid device ID".
  void SetDeviceID(int id);

  const std::string& ProductName() const;
  // Raises "MIDI Input Device <name> not installed " (with its trailing blank).
  void SetProductName(const std::string& name);

  int DeviceCount() const { return static_cast<int>(Devices().size()); }
  std::string DeviceName(int id) const;

 private:
  // The devices, read from the backend at the first use: at once on the system's devices; a
  // backend that lists in the background is asked only when its answer is needed.
  const std::vector<MidiDevice>& Devices() const;
  std::shared_ptr<MidiBackend> backend_;
  mutable std::optional<std::vector<MidiDevice>> devices_;
  int deviceId_ = 0;
  mutable std::string productName_;  // set with the devices, to device 0's name
};

}  // namespace corvan
