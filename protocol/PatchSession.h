// The one route by which a parameter reaches the device and the patch image:
// build the data-set message, keep it, send it, and only then store the value.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "MidiSender.h"
#include "PatchImage.h"

namespace corvan {

inline constexpr int kPatchNameLength = 13;
inline constexpr std::int32_t kPatchNameAddress = 8;
// The algorithm field: 0 for a patch of this algorithm; Open refuses any other.
inline constexpr std::int32_t kAlgorithmAddress = 2;

class PatchSession {
 public:
  explicit PatchSession(MidiSender& output) : output_(&output) {}

  PatchImage& Image() { return image_; }
  const PatchImage& Image() const { return image_; }
  MidiSender& Output() { return *output_; }

  // The most recent data-set message built, sent or not; empty before the first one.
  const std::vector<std::uint8_t>& LastMessage() const { return lastMessage_; }

  // Truncates value toward zero, sends the data-set message for address, then stores it.
  // When the send raises, the image keeps the old value and LastMessage holds the message.
  void SendParam(std::int32_t address, float value);

  // name holds 8-bit character codes; it is blank-padded or cut to 13 characters and sent
  // as 13 parameters at addresses 8, 10, ..., 32, in that order.
  void SendPatchName(std::string_view name);

  // Runs after each parameter that SendParam has sent and stored, with the device value the
  // image held before and the one it holds now; not for a send that failed. The window's edit
  // history listens here, so that whatever route a change takes, it is recorded as it was sent.
  using ParamObserver = std::function<void(std::int32_t address, std::int32_t oldValue, std::int32_t newValue)>;
  void SetParamObserver(ParamObserver observer) { observer_ = std::move(observer); }

  // The device value a float becomes: truncation toward zero (non-finite values give 0).
  static std::int32_t DeviceValue(float value);

 private:
  MidiSender* output_;
  ParamObserver observer_;
  PatchImage image_;
  std::vector<std::uint8_t> lastMessage_;
};

}  // namespace corvan
