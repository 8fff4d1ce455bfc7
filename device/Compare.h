// What tells two patches apart, address by address: what a switch between them has to send.
#pragma once

#include <cstdint>
#include <vector>

#include "device/Memory.h"

namespace corvan::device {

// Every even address 0 to 386 whose two-nibble value differs between a and b, in address order:
// the parameters, the name's characters and the addresses no control carries alike, so that
// writing b's value at each of them makes a memory that holds a into one that holds b.
std::vector<std::int32_t> DifferingAddresses(const DeviceMemory& a, const DeviceMemory& b);

}  // namespace corvan::device
