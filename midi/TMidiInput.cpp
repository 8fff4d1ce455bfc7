#include "midi/TMidiInput.h"

#include "midi/SystemMidiBackend.h"

namespace corvan {

TMidiInput::TMidiInput() : TMidiInput(SystemMidiBackend()) {}

TMidiInput::TMidiInput(std::shared_ptr<MidiBackend> backend)
    : devices_(backend->InputDevices()) {
  if (!devices_.empty()) SetDeviceID(0);
}

void TMidiInput::SetDeviceID(int id) {
  // The port is never opened, so "Change to DeviceID while device was open" cannot arise.
  if (id < 0 || id >= DeviceCount()) throw EMidiInputError("Invalid device ID");
  deviceId_ = id;
  productName_ = devices_[static_cast<std::size_t>(id)].name;
}

void TMidiInput::SetProductName(const std::string& name) {
  for (int id = 0; id < DeviceCount(); ++id) {
    if (devices_[static_cast<std::size_t>(id)].name == name) {
      SetDeviceID(id);
      return;
    }
  }
  throw EMidiInputError("MIDI Input Device " + name + " not installed ");
}

std::string TMidiInput::DeviceName(int id) const {
  if (id < 0 || id >= DeviceCount()) throw EMidiInputError("Invalid device ID");
  return devices_[static_cast<std::size_t>(id)].name;
}

}  // namespace corvan
