// The seam between the port components and the system's MIDI services: a list of devices per
// direction and an open output connection. The real backend lives in SystemMidiBackend.h; tests
// put a fake device list behind the same interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvan {

// One device as a port lists it. name is what the user sees and what the settings file keeps;
// api and address are the backend's own way of finding the device again when it is opened.
struct MidiDevice {
  std::string name;
  int api = 0;
  std::string address;
};

// An output that is open on one device. The destructor lets what is still queued go out
// (a bounded wait) and then closes; it sends nothing of its own.
class MidiOutputConnection {
 public:
  virtual ~MidiOutputConnection() = default;

  // Hands one complete exclusive block to the system, copying it. Raises EmidioutputError when
  // the system refuses it (buffer full, device gone, server stopped); then nothing of it is sent.
  virtual void Send(const std::uint8_t* data, std::uint16_t length) = 0;

  // The least time from the start of one message to the start of the next, 0 to 100 ms; 0
  // sends them back to back. Sends still only queue. An output that cannot space ignores it.
  virtual void SetMessagePause(int milliseconds) { (void)milliseconds; }

  // Whether what a period may have lost is sent again after an xrun; only JACK has periods.
  virtual void SetSendAgainAfterXruns(bool on) { (void)on; }

  // Lets what is queued go out (a bounded wait), sending nothing of its own.
  virtual void LetQueueDrain() {}

  // Whether every block handed to it has been handed on to the system (or counted lost), and
  // the pause after the last one has passed: a block sent now would go at once. Never waits.
  // An output that hands each block on within Send always is.
  virtual bool Drained() { return true; }

  // Messages that were taken but can no longer go out (the device went, the server stopped),
  // each counted once: the next call counts only those lost since. Reason is the cause, for
  // the user, without a full stop.
  struct Undelivered {
    std::size_t count = 0;
    std::string reason;
  };
  virtual Undelivered TakeUndelivered() { return {}; }
};

class MidiBackend {
 public:
  virtual ~MidiBackend() = default;

  // The devices in the order the user sees them; an unavailable service contributes none.
  virtual std::vector<MidiDevice> InputDevices() = 0;
  virtual std::vector<MidiDevice> OutputDevices() = 0;

  // nullptr when the system refuses to open the device; opening reports no error of its own.
  virtual std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice& device) = 0;
};

}  // namespace corvan
