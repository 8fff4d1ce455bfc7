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
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.size()));
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<std::uint8_t>(entries_[static_cast<std::size_t>(range.first - 1) + k] & 0xFF);
  return bytes;
}

}  // namespace corvan
