// The simulated device's byte-stream parser, its memory and its patch file.
#include "device/SimulatedDevice.h"

#include <utility>

#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"

namespace corvan::device {

namespace {

constexpr std::uint8_t kStartOfExclusive = 0xF0;
constexpr std::uint8_t kFirstRealTime = 0xF8;

bool IsStatus(std::uint8_t b) { return b >= 0x80; }

std::string Hex(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

}  // namespace

SimulatedDevice::SimulatedDevice(std::string decimalSeparator) : decimalSeparator_(std::move(decimalSeparator)) {}

// Checks one whole message and, if it passes, stores its nibbles from its address on. A rejected
// message returns before the copy loop, so the memory stays as it was.
Received SimulatedDevice::Accept(std::vector<std::uint8_t> message) {
  Received received;
  const MessageCheck check = CheckMessage(message);
  received.bytes = std::move(message);
  received.ok = check.ok;
  if (!check.ok) {
    received.reason = check.reason;
    received.detail = check.detail;
    return received;
  }
  for (std::size_t i = 0; i < check.data.size(); ++i)
    memory_.nibbles[static_cast<std::size_t>(check.address) + i] = check.data[i];
  received.address = check.address;
  received.nibbles = static_cast<std::int32_t>(check.data.size());
  // Decoding comes after the copy because it reads the memory, where the new nibbles now stand.
  received.params = DecodeWritten(memory_, received.address, received.nibbles, decimalSeparator_);
  return received;
}

// inMessage_ and pending_ outlive the call, so F0 01 in one read and 02 F7 in the next give one
// message, returned by the second call.
std::vector<Received> SimulatedDevice::Receive(std::span<const std::uint8_t> bytes) {
  std::vector<Received> done;
  // The listener gets the message before push_back moves it away.
  const auto finish = [&](Received r) {
    if (listener_) listener_(r);
    done.push_back(std::move(r));
  };
  for (std::uint8_t b : bytes) {
    if (b >= kFirstRealTime) continue;  // real-time bytes may stand anywhere, even inside a message
    if (inMessage_) {
      if (!IsStatus(b)) {
        pending_.push_back(b);
        continue;
      }
      // The message is closed and pending_ emptied before finish runs, so the listener meets a
      // device with no message open.
      if (b == kEndOfExclusive) {
        pending_.push_back(b);
        inMessage_ = false;
        finish(Accept(std::exchange(pending_, {})));
        continue;
      }
      // Any other status byte cuts the message short.
      inMessage_ = false;
      // No continue follows this report: when the cutting byte is F0, the code below opens the
      // next message with it. F0 01 F0 02 F7 gives one truncated message, "cut short by F0", and
      // then F0 02 F7 for Accept to judge.
      Received cut;
      cut.bytes = std::exchange(pending_, {});
      cut.reason = Rejection::Truncated;
      cut.detail = "cut short by ";
      cut.detail += Hex(b);
      finish(std::move(cut));
    }
    if (b == kStartOfExclusive) {
      inMessage_ = true;
      pending_.assign(1, b);
    }
    // Anything else outside a message is not for this device's exclusive input.
  }
  return done;
}

std::vector<Received> SimulatedDevice::Flush() {
  std::vector<Received> done;
  if (!inMessage_) return done;
  inMessage_ = false;
  Received cut;
  cut.bytes = std::exchange(pending_, {});
  cut.reason = Rejection::Truncated;
  cut.detail = "the stream ended inside it";
  if (listener_) listener_(cut);
  done.push_back(std::move(cut));
  return done;
}

// The returned messages are dropped here, so the outcome of a sent block shows through the
// listener and the memory.
void SimulatedDevice::SendLong(const std::uint8_t* data, std::uint16_t length) { Receive({data, length}); }

void SimulatedDevice::SavePatch(const std::string& path) const {
  PatchImage image = Patch();
  WritePatchFile(path, image);
}

std::string RejectionText(const Received& received) {
  std::string line = "rejected: ";
  line += ReasonName(received.reason);
  if (!received.detail.empty()) line.append(" (").append(received.detail).append(")");
  return line;
}

}  // namespace corvan::device
