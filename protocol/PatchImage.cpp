#include "PatchImage.h"

namespace corvan {

std::int32_t PatchImage::GetParam(std::int32_t address) const {
  return 16 * (*this)[HighNibbleIndex(address)] + (*this)[LowNibbleIndex(address)];
}

void PatchImage::StoreParam(std::int32_t address, std::int32_t value) {
  (*this)[HighNibbleIndex(address)] = value / 16;
  (*this)[LowNibbleIndex(address)] = value % 16;
}

std::vector<std::uint8_t> PatchImage::Bytes(MessageRange range) const {
  // Sized once and filled by index: a library scan takes the bytes of every patch it checks.
  // Through plain pointers: a byte written through the vector could alias its own fields, which
  // would keep the compiler from doing many at a time.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.size()));
  CopyBytes(range, bytes.data());
  return bytes;
}

void PatchImage::CopyBytes(MessageRange range, std::uint8_t* out) const {
  const auto size = static_cast<std::size_t>(range.size());
  const std::int32_t* in = entries_.data() + (range.first - 1);
  for (std::size_t k = 0; k < size; ++k) out[k] = static_cast<std::uint8_t>(in[k] & 0xFF);
}

void PatchImage::SetBytes(int first, std::span<const std::uint8_t> bytes) {
  std::int32_t* out = entries_.data() + (first - 1);
  const std::uint8_t* in = bytes.data();
  for (std::size_t k = 0; k < bytes.size(); ++k) out[k] = in[k];
}

bool PatchImage::AllNibbles(MessageRange range) const {
  // The entries' bits together, without a branch per entry, so that the compiler does many at
  // a time; a negative entry is no nibble either.
  const auto size = static_cast<std::size_t>(range.size());
  const std::int32_t* in = entries_.data() + (range.first - 1);
  std::uint32_t bits = 0;
  for (std::size_t k = 0; k < size; ++k) bits |= static_cast<std::uint32_t>(in[k]);
  return (bits & ~0xFu) == 0;
}

}  // namespace corvan
