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
  const auto size = static_cast<std::size_t>(range.size());
  std::vector<std::uint8_t> bytes(size);
  std::uint8_t* out = bytes.data();
  const std::int32_t* in = entries_.data() + (range.first - 1);
  for (std::size_t k = 0; k < size; ++k) out[k] = static_cast<std::uint8_t>(in[k] & 0xFF);
  return bytes;
}

}  // namespace corvan
