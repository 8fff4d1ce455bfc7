// The device's patch memory, 388 nibbles at addresses 0 to 387, and its two forms as a patch:
// read from a patch image, and written as one (the form in which the default patch is made).
#pragma once

#include <array>
#include <cstdint>

#include "protocol/PatchImage.h"

namespace corvan::device {

inline constexpr std::int32_t kMemorySize = 388;
inline constexpr std::int32_t kLastAddress = kMemorySize - 1;

// One entry per address. The simulated device only ever holds nibbles 0 to 15; a memory read
// from a malformed patch image keeps its entries as the image holds them, so that Value reads
// exactly what the window's refresh reads (two entries of 26 give 442).
struct DeviceMemory {
  std::array<std::int32_t, kMemorySize> nibbles{};

  // 16 × the entry at even address a + the entry at a + 1, unmasked.
  std::int32_t Value(std::int32_t address) const;
  // The value's two nibbles at a and a + 1 (value div 16, value mod 16).
  void Store(std::int32_t address, std::int32_t value);

  bool operator==(const DeviceMemory&) const = default;
};

// The data entries of the first and second message of image (indices 10 to 253, 265 to 408).
DeviceMemory MemoryFromImage(const PatchImage& image);

// The patch file of a memory: the first two messages with their headers, address fields and
// correct checksums, and as the third message the data-set message that writes the memory's
// algorithm field (address 2). Entries are taken to their low 8 bits.
PatchImage ImageFromMemory(const DeviceMemory& memory);

// The default patch's memory: every row's default at its address (the WAH knobs at the address
// of the default WAH type), the name "INIT PATCH" filled with spaces, zero elsewhere.
DeviceMemory DefaultMemory();

}  // namespace corvan::device
