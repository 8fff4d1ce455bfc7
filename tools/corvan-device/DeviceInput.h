// What corvan-device needs of a MIDI input: descriptors to wait on, and the bytes received so
// far handed over in order, with word of any that were lost.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvan::tools {

// The MIDI system is there but the port cannot be made; the text says why.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct InputSink {
  // Bytes as the port received them, in order; a message may be split across calls.
  std::function<void(std::span<const std::uint8_t>)> bytes;
  // Bytes were lost here (count 0 when the system does not say how many).
  std::function<void(std::uint64_t count)> lost;
};

class DeviceInput {
 public:
  virtual ~DeviceInput() = default;

  // "JACK port corvan-device:in", for the message on standard error.
  virtual std::string Description() const = 0;
  // Readable (POLLIN) when there is something to take; never changes while the input lives.
  virtual std::vector<pollfd> Descriptors() const = 0;
  // Hands everything waiting to sink, without blocking.
  virtual void Take(const InputSink& sink) = 0;
  // Stops receiving; a Take after it hands over what was still waiting, losses at the end too.
  virtual void Stop() = 0;
  // Non-empty once the MIDI system has gone away under the port: what to tell the user.
  virtual std::string Gone() const = 0;
};

}  // namespace corvan::tools
