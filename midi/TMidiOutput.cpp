#include "midi/TMidiOutput.h"

#include <exception>

#include "midi/SystemMidiBackend.h"

namespace corvan {

TMidiOutput::TMidiOutput() : TMidiOutput(SystemMidiBackend()) { Devices(); }

TMidiOutput::TMidiOutput(std::shared_ptr<MidiBackend> backend) : backend_(std::move(backend)) {}

const std::vector<MidiDevice>& TMidiOutput::Devices() const {
  if (!devices_) devices_ = backend_->OutputDevices();
  return *devices_;
}

TMidiOutput::~TMidiOutput() { Close(); }

void TMidiOutput::SetDeviceID(int id) {
  if (IsOpen()) throw EmidioutputError("Change to DeviceID while device was open");
  if (id < 0 || id >= DeviceCount()) throw EmidioutputError("Invalid device ID");
  deviceId_ = id;
  productName_ = Devices()[static_cast<std::size_t>(id)].name;
}

void TMidiOutput::SetProductName(const std::string& name) {
  if (IsOpen()) throw EmidioutputError("Change to ProductName while device was open");
  for (int id = 0; id < DeviceCount(); ++id) {
    if (Devices()[static_cast<std::size_t>(id)].name == name) {
      SetDeviceID(id);
      return;
    }
  }
  throw EmidioutputError("MIDI output Device " + name + " not installed");
}

std::string TMidiOutput::DeviceName(int id) const {
  if (id < 0 || id >= DeviceCount()) throw EmidioutputError("Invalid device ID");
  return Devices()[static_cast<std::size_t>(id)].name;
}

void TMidiOutput::Open() {
  if (IsOpen() || deviceId_ < 0 || deviceId_ >= DeviceCount()) return;
  try {
    connection_ = backend_->OpenOutput(Devices()[static_cast<std::size_t>(deviceId_)]);
  } catch (const std::exception&) {
    // A refused open is no error of its own; the next send reports that the port is closed.
    connection_.reset();
  }
}

void TMidiOutput::Close() { connection_.reset(); }

void TMidiOutput::SendLong(const std::uint8_t* data, std::uint16_t length) {
  if (!connection_) throw EmidioutputError("The MIDI output port is not open");
  connection_->Send(data, length);
}

}  // namespace corvan
