/*
 * Builds the data-set message byte by byte, with the checksum and nibble test that its format
 * calls for.
 */
#include "DataSet.h"

namespace corvan {

// A sum of 300 leaves 44 and gives 84; a sum of 256 leaves 0 and gives 0.
int SysExChecksum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  const unsigned remainder = sum % 128;
  return remainder == 0 ? 0 : static_cast<int>(128 - remainder);
}

bool AllNibbles(std::span<const std::uint8_t> bytes) {
  std::uint8_t bits = 0;
  // A high bit set in one byte survives in the union, so a single test covers all; an empty span
  // passes.
  for (std::uint8_t b : bytes) bits |= b;
  return (bits & 0xF0) == 0;
}

std::array<std::uint8_t, 3> AddressField(std::int32_t address) {
  // Address 300 becomes 0x20, 2, 44.
  return {kAddressMarker, static_cast<std::uint8_t>((address / 128) & 0xFF),
          static_cast<std::uint8_t>((address % 128) & 0xFF)};
}

std::vector<std::uint8_t> BuildDataSetMessage(std::span<const std::uint8_t> addressField, std::int32_t value) {
  const std::size_t header = kExclusiveHeader.size();
  const std::size_t body = addressField.size() + 2;
  std::vector<std::uint8_t> message(header + body + 2);
  std::size_t i = 0;
  for (std::uint8_t b : kExclusiveHeader) message[i++] = b;
  for (std::uint8_t b : addressField) message[i++] = b;
  message[i++] = static_cast<std::uint8_t>((value / 16) & 0xFF);
  message[i++] = static_cast<std::uint8_t>((value % 16) & 0xFF);
  // Covers the address field and both value bytes, so it must come after they are written.
  message[i] = static_cast<std::uint8_t>(SysExChecksum(std::span<const std::uint8_t>(message).subspan(header, body)));
  message[i + 1] = kEndOfExclusive;
  return message;
}

}  // namespace corvan
