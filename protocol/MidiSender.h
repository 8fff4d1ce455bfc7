// What the protocol core needs of a MIDI output: the long-message send of one exclusive block.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace corvan {

// Raised by a MIDI output when a block cannot be handed to the system (port closed, refused,
// buffer full, device gone). The text is shown to the user followed by a full stop.
class EmidioutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MidiSender {
 public:
  virtual ~MidiSender() = default;

  // Sends data[0..length) as one complete exclusive message. The bytes are copied before the
  // call returns; blocks go out in the order of the calls; the call does not wait for the
  // transmission. Any failure raises EmidioutputError and nothing of the block is sent.
  virtual void SendLong(const std::uint8_t* data, std::uint16_t length) = 0;
};

}  // namespace corvan
