// A simulated Corvan: takes the byte stream a device's MIDI input takes, accepts exactly the
// exclusive messages a device is sent, writes them into its 388-nibble memory and says, decoded
// through the device table, what each one did. It is a MidiSender, so the editor can send to it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "device/Decode.h"
#include "device/Memory.h"
#include "protocol/MidiSender.h"
#include "protocol/PatchImage.h"

namespace corvan::device {

// One exclusive message the device received, accepted or rejected.
struct Received {
  bool ok = false;
  std::vector<std::uint8_t> bytes;  // the message as received, F0 first, real-time bytes left out
  // Accepted: the first address written, the count of data nibbles, and the parameters the
  // message wrote completely (both nibbles), in address order, decoded from the memory after
  // the write.
  std::int32_t address = 0;
  std::int32_t nibbles = 0;
  std::vector<ParamValue> params;
  // Rejected: why, and a detail for people ("got 12, want 34"). The memory did not change.
  Rejection reason = Rejection::Truncated;
  std::string detail;
};

// A rejected message as people read it: "rejected: checksum (got 12, want 34)".
std::string RejectionText(const Received& received);

class SimulatedDevice : public MidiSender {
 public:
  using Listener = std::function<void(const Received&)>;

  // decimalSeparator is the one the texts of the reverb time use (the locale's).
  explicit SimulatedDevice(std::string decimalSeparator = ".");

  // Called once for each message, in the order received, after the memory has been written.
  void SetListener(Listener listener) { listener_ = std::move(listener); }

  // Takes bytes as a MIDI input does, in reads of any size: a message may be split across
  // reads. Bytes outside a message are ignored; real-time bytes (F8 to FF) inside one are
  // ignored; any other status byte inside one (F0 included, which starts the next) ends it as
  // truncated. Returns the messages completed by these bytes, each also given to the listener.
  std::vector<Received> Receive(std::span<const std::uint8_t> bytes);

  // The sending interface: the block goes through Receive. Never raises.
  void SendLong(const std::uint8_t* data, std::uint16_t length) override;

  // Ends the stream: a message still open is reported as truncated (nothing if none).
  std::vector<Received> Flush();

  const DeviceMemory& Memory() const { return memory_; }
  // Sets the memory outright (as from a patch file) without receiving anything.
  void Load(const DeviceMemory& memory) { memory_ = memory; }

  // The memory as a patch file (ImageFromMemory): two messages with checksums and the third
  // writing the algorithm field. A memory that received a patch file with right checksums,
  // nibbles and that third message gives that file back, byte for byte.
  PatchImage Patch() const { return ImageFromMemory(memory_); }
  // Writes Patch() to path, safely (the file before stays intact when the write fails).
  // Raises EInOutError as the editor's save does.
  void SavePatch(const std::string& path) const;

 private:
  Received Accept(std::vector<std::uint8_t> message);

  std::string decimalSeparator_;
  DeviceMemory memory_;
  Listener listener_;
  bool inMessage_ = false;
  std::vector<std::uint8_t> pending_;
};

}  // namespace corvan::device
