// The MIDI output port component: a device chosen by number or by name from the devices listed
// when the port was created, opened and closed by the editor, and the long-message send.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/MidiBackend.h"
#include "protocol/MidiSender.h"

namespace corvan {

class TMidiOutput : public MidiSender {
 public:
  // On the system's devices.
  TMidiOutput();
  explicit TMidiOutput(std::shared_ptr<MidiBackend> backend);
  // Closes the port: what is queued goes out first (a bounded wait).
  ~TMidiOutput() override;
  TMidiOutput(const TMidiOutput&) = delete;
  TMidiOutput& operator=(const TMidiOutput&) = delete;

  // 0 to DeviceCount() - 1. There is no MIDI mapper on this platform, so -1 is no device either.
  int DeviceID() const { return deviceId_; }
  // Raises EmidioutputError "Invalid device ID", or "Change to DeviceID while device was open".
  void SetDeviceID(int id);

  // Empty until a device was selected by number or by name.
  const std::string& ProductName() const { return productName_; }
  // Selects the first device, from 0 up, whose name equals name exactly (case and whole text).
  // Raises "MIDI output Device <name> not installed", or "Change to ProductName while device was open".
  void SetProductName(const std::string& name);

  // The number of output devices when the port was created, and their names.
  int DeviceCount() const { return static_cast<int>(Devices().size()); }
  std::string DeviceName(int id) const;

  // Opening reports no failure: a device that the system refuses leaves the port closed, and
  // the next send raises. Opening an open port does nothing.
  void Open();
  // Lets what is queued go out (a bounded wait), then closes; sends nothing of its own.
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }

  // One complete exclusive block, copied before the call returns. Raises EmidioutputError when
  // the port is not open or the system refuses the block.
  void SendLong(const std::uint8_t* data, std::uint16_t length) override;

 private:
  std::shared_ptr<MidiBackend> backend_;
  // The devices, read from the backend at the first use: at once on the system's devices; a
  // backend that lists in the background is asked only when its answer is needed.
  const std::vector<MidiDevice>& Devices() const;
  mutable std::optional<std::vector<MidiDevice>> devices_;
  int deviceId_ = 0;
  std::string productName_;
  std::unique_ptr<MidiOutputConnection> connection_;
};

}  // namespace corvan
