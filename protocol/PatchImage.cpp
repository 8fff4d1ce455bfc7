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
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(range.size()));
  for (int i = range.first; i <= range.last; ++i) bytes.push_back(static_cast<std::uint8_t>((*this)[i] & 0xFF));
  return bytes;
}

}  // namespace corvan
