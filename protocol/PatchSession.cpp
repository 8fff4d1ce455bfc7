/*
 * Turns floats into device values, sends each as a data-set message and mirrors it in the image; a
 * name takes the same path character by character.
 */
#include "PatchSession.h"

#include <cmath>
#include <limits>

#include "DataSet.h"

namespace corvan {

std::int32_t PatchSession::DeviceValue(float value) {
  if (!std::isfinite(value)) return 0;
  const double truncated = std::trunc(static_cast<double>(value));
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // Clamped before the cast, since converting an out-of-range double to an integer is undefined:
  // 3e9 gives 2147483647.
  if (truncated <= lo) return std::numeric_limits<std::int32_t>::min();
  if (truncated >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(truncated);
}

void PatchSession::SendParam(std::int32_t address, float value) {
  const std::int32_t v = DeviceValue(value);
  const auto field = AddressField(address);
  lastMessage_ = BuildDataSetMessage(field, v);
  output_->SendLong(lastMessage_.data(), static_cast<std::uint16_t>(lastMessage_.size()));
  // Read before StoreParam overwrites both nibbles, so the observer still gets the earlier value.
  const std::int32_t old = image_.GetParam(address);
  image_.StoreParam(address, v);
  if (observer_) observer_(address, old, image_.GetParam(address));
}

void PatchSession::SendPatchName(std::string_view name) {
  for (int i = 0; i < kPatchNameLength; ++i) {
    const std::uint8_t code =
        static_cast<std::size_t>(i) < name.size() ? static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]) : ' ';
    // Each character fills two entries: i = 12 goes to address 32, entries 42 and 43. If a send
    // raises, the characters before it stay stored.
    SendParam(kPatchNameAddress + 2 * i, static_cast<float>(code));
  }
}

}  // namespace corvan
