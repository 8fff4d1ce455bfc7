// The MIDI input port component: a device chosen by number or by name and remembered. The
// editor receives nothing, so the port is never opened.
#pragma once

#include <memory>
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

  const std::string& ProductName() const { return productName_; }
  // Raises "MIDI Input Device <name> not installed " (with its trailing blank).
  void SetProductName(const std::string& name);

  int DeviceCount() const { return static_cast<int>(devices_.size()); }
  std::string DeviceName(int id) const;

 private:
  std::vector<MidiDevice> devices_;
  int deviceId_ = 0;
  std::string productName_;
};

}  // namespace corvan
