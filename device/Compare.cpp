#include "device/Compare.h"

namespace corvan::device {

std::vector<std::int32_t> DifferingAddresses(const DeviceMemory& a, const DeviceMemory& b) {
  std::vector<std::int32_t> addresses;
  // Compared as values, not entries: a malformed image's entry of 26 and a nibble pair that
  // reads the same value are one and the same to the device's reading of the address.
  for (std::int32_t address = 0; address + 1 <= kLastAddress; address += 2)
    if (a.Value(address) != b.Value(address)) addresses.push_back(address);
  return addresses;
}

}  // namespace corvan::device
