/*
 * Keeps one output port on top of a MidiBackend: a device is selected while the port is closed,
 * Open makes the connection, and SendLong hands blocks to it. Messages lost later, in the
 * connection's queue, are gathered by TakeUndelivered and raised by Poll, which SendLong runs
 * first. The pause and xrun settings are held here too, so that they outlast a connection.
 */
#include "midi/TMidiOutput.h"

#include <algorithm>
#include <exception>
#include <utility>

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
  // With no devices the count is 0, so the initial deviceId_ 0 also fails the range test and the
  // port stays closed.
  if (IsOpen() || deviceId_ < 0 || deviceId_ >= DeviceCount()) return;
  try {
    connection_ = backend_->OpenOutput(Devices()[static_cast<std::size_t>(deviceId_)]);
    if (connection_) {
      connection_->SetMessagePause(messagePause_);
      // Skipped until a choice was made, which leaves the output its own default.
      if (sendAgainAfterXruns_) connection_->SetSendAgainAfterXruns(*sendAgainAfterXruns_);
    }
  } catch (const std::exception&) {
    // A refused open is no error of its own; the next send reports that the port is closed.
    connection_.reset();
  }
}

void TMidiOutput::Close() {
  if (!connection_) return;
  // The order matters: draining may still lose messages, and their count must be fetched before
  // reset destroys the connection that holds it.
  connection_->LetQueueDrain();
  TakeUndelivered();
  connection_.reset();
}

void TMidiOutput::SetSendAgainAfterXruns(bool on) {
  sendAgainAfterXruns_ = on;
  if (connection_) connection_->SetSendAgainAfterXruns(on);
}

void TMidiOutput::SetMessagePause(int milliseconds) {
  messagePause_ = std::clamp(milliseconds, 0, 100);
  if (connection_) connection_->SetMessagePause(messagePause_);
}

void TMidiOutput::TakeUndelivered() {
  if (!connection_) return;
  MidiOutputConnection::Undelivered lost = connection_->TakeUndelivered();
  if (lost.count == 0) return;
  // Counts add up until Poll reports them, while reason and device are those of the latest loss: 2
  // lost, then 3, reads as 5 with the second cause.
  undelivered_.count += lost.count;
  undeliveredTotal_ += lost.count;
  undelivered_.reason = lost.reason;
  // The open device, also when it was never chosen by name (device 0 at start).
  undeliveredTo_ = Devices()[static_cast<std::size_t>(deviceId_)].name;
}

void TMidiOutput::Poll() {
  TakeUndelivered();
  if (undelivered_.count == 0) return;
  // Emptied before the throw, so the same loss is not raised twice.
  const MidiOutputConnection::Undelivered lost = std::exchange(undelivered_, {});
  std::string text = std::to_string(lost.count) + (lost.count == 1 ? " MIDI message" : " MIDI messages") +
                     " could not be delivered to " + undeliveredTo_;
  if (!lost.reason.empty()) text += ": " + lost.reason;
  throw EmidioutputError(text);
}

void TMidiOutput::SendLong(const std::uint8_t* data, std::uint16_t length) {
  try {
    Poll();
    if (!connection_) throw EmidioutputError("The MIDI output port is not open");
    connection_->Send(data, length);
  } catch (...) {
    // Also reached when Poll raises an older loss: this block is then not sent and counts as well,
    // so 3 lost messages make a total of 4.
    ++undeliveredTotal_;
    throw;
  }
}

}  // namespace corvan
