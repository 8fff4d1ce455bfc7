// The 13-byte data-set message that writes one parameter, and the exclusive checksum.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace corvan {

inline constexpr std::array<std::uint8_t, 6> kExclusiveHeader{0xF0, 0x41, 0x00, 0x00, 0x23, 0x12};
inline constexpr std::uint8_t kEndOfExclusive = 0xF7;
inline constexpr std::size_t kDataSetMessageSize = 13;
// The first byte of every address field.
inline constexpr std::uint8_t kAddressMarker = 0x20;

// 128 minus (sum mod 128); a remainder of 0 gives 0, never 128.
int SysExChecksum(std::span<const std::uint8_t> bytes);

// Whether every byte is 0 to 15, as a message's data entries must be (one test for the common
// case: a check then looks for the bad ones only where there are some).
bool AllNibbles(std::span<const std::uint8_t> bytes);

// The three-byte address form of device address a: 20, a div 128, a mod 128.
std::array<std::uint8_t, 3> AddressField(std::int32_t address);

// Header, address field, value div 16 and value mod 16 (low 8 bits each), checksum, F7.
std::vector<std::uint8_t> BuildDataSetMessage(std::span<const std::uint8_t> addressField, std::int32_t value);

}  // namespace corvan
