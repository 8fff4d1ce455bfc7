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
  // Before anything else, raises the report of messages lost since the last one (see Poll).
  void SendLong(const std::uint8_t* data, std::uint16_t length) override;

  // The least time from the start of one message to the start of the next, for devices that
  // cannot take messages back to back; values beyond 0 to 100 ms are taken as the nearer end.
  // 0 (the default) sends back to back. Kept across Close, Open and device changes; sends
  // still return at once, the output spaces what it queues.
  void SetMessagePause(int milliseconds);
  int MessagePause() const { return messagePause_; }
  // Whether a JACK output sends again what an xrun may have lost; kept as the pause is. Until
  // set, each output keeps its own default (JackOutput::SendAgainAfterXrunsByDefault).
  void SetSendAgainAfterXruns(bool on);

  // Messages wait in the output's queue, the longer the larger the pause. When queued messages
  // can no longer go out (the device went, the server stopped), this raises EmidioutputError
  // once with how many ("3 MIDI messages could not be delivered to <device>: <cause>"), on the
  // caller's thread; the application calls it from a timer of the window's thread, through
  // the standard guard. Does nothing otherwise, and nothing on a closed port with nothing lost.
  void Poll();

  // Whether what was sent has left the output: each message handed on to the system (or lost),
  // and the pause after the last one over. A closed port holds nothing. Never waits; the
  // library's audition asks it before it sends the next patch.
  bool Drained() const { return !connection_ || connection_->Drained(); }

  // Every message that did not reach the device since the port component was made: those Poll
  // reports lost and those a send refused.
  std::size_t UndeliveredCount() const { return undeliveredTotal_; }

 private:
  std::shared_ptr<MidiBackend> backend_;
  // The devices, read from the backend at the first use: at once on the system's devices; a
  // backend that lists in the background is asked only when its answer is needed.
  const std::vector<MidiDevice>& Devices() const;
  mutable std::optional<std::vector<MidiDevice>> devices_;
  int deviceId_ = 0;
  std::string productName_;
  std::unique_ptr<MidiOutputConnection> connection_;
  int messagePause_ = 0;
  std::optional<bool> sendAgainAfterXruns_;
  // Lost messages taken from a connection that closed, not yet reported.
  MidiOutputConnection::Undelivered undelivered_;
  std::string undeliveredTo_;
  std::size_t undeliveredTotal_ = 0;
  void TakeUndelivered();
};

}  // namespace corvan
