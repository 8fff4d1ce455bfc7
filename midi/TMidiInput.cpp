#include "midi/TMidiInput.h"

#include "midi/SystemMidiBackend.h"

namespace corvan {

TMidiInput::TMidiInput() : TMidiInput(SystemMidiBackend()) { Devices(); }

TMidiInput::TMidiInput(std::shared_ptr<MidiBackend> backend) : backend_(std::move(backend)) {}

const std::vector<MidiDevice>& TMidiInput::Devices() const {
  if (!devices_) {
    devices_ = backend_->InputDevices();
    // The port sets itself to device 0 (none when there is no input device).
    if (!devices_->empty()) productName_ = devices_->front().name;
  }
  return *devices_;
}

const std::string& TMidiInput::ProductName() const {
  Devices();
  return productName_;
}

void TMidiInput::SetDeviceID(int id) {
  // The port is never opened, so "Change to DeviceID while device was open" cannot arise.
  if (id < 0 || id >= DeviceCount()) throw EMidiInputError("Invalid device ID");
  deviceId_ = id;
  productName_ = Devices()[static_cast<std::size_t>(id)].name;
}

void TMidiInput::SetProductName(const std::string& name) {
  for (int id = 0; id < DeviceCount(); ++id) {
    if (Devices()[static_cast<std::size_t>(id)].name == name) {
      SetDeviceID(id);
      return;
    }
  }
  throw EMidiInputError("MIDI Input Device " + name + " not installed ");
}

std::string TMidiInput::DeviceName(int id) const {
  if (id < 0 || id >= DeviceCount()) throw EMidiInputError("Invalid device ID");
  return Devices()[static_cast<std::size_t>(id)].name;
}

}  // namespace corvan
