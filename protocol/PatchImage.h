// The editor's copy of one patch: the 423 bytes of a patch file, three exclusive messages,
// and the mapping from a parameter's device address to its two nibbles.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace corvan {

inline constexpr int kPatchSize = 423;

// Image index ranges (inclusive, 1-based) of the three messages of a patch.
struct MessageRange {
  int first;
  int last;
  constexpr int size() const { return last - first + 1; }
};
inline constexpr MessageRange kFirstMessage{1, 255};
inline constexpr MessageRange kSecondMessage{256, 410};
inline constexpr MessageRange kThirdMessage{411, 423};

// Checksum bytes and the spans they cover.
inline constexpr int kFirstChecksumIndex = 254;
inline constexpr MessageRange kFirstChecksummed{7, 253};
inline constexpr int kSecondChecksumIndex = 409;
inline constexpr MessageRange kSecondChecksummed{262, 408};

// Parameters up to this address live in the first message, later ones in the second.
inline constexpr std::int32_t kLastFirstMessageAddress = 242;

// Image index of the high nibble of the parameter at even device address a.
constexpr int HighNibbleIndex(std::int32_t address) {
  return address > kLastFirstMessageAddress ? address + 21 : address + 10;
}
constexpr int LowNibbleIndex(std::int32_t address) { return HighNibbleIndex(address) + 1; }

class PatchImage {
 public:
  // Entries are indexed 1 to 423, as the bytes of a patch file.
  std::int32_t& operator[](int index) { return entries_[static_cast<std::size_t>(index - 1)]; }
  std::int32_t operator[](int index) const { return entries_[static_cast<std::size_t>(index - 1)]; }

  // 16 × high entry + low entry, unmasked: entries above 15 give more than 255.
  std::int32_t GetParam(std::int32_t address) const;
  // High entry = value div 16, low entry = value mod 16 (C++ division: truncating, sign of value).
  void StoreParam(std::int32_t address, std::int32_t value);

  // The entries first..last, each reduced to its low 8 bits.
  std::vector<std::uint8_t> Bytes(MessageRange range) const;
  std::vector<std::uint8_t> Bytes() const { return Bytes({1, kPatchSize}); }
  // The same into out (range.size() bytes), for a caller that keeps them on the stack.
  void CopyBytes(MessageRange range, std::uint8_t* out) const;
  // Entries from first onwards set to bytes, each as it is.
  void SetBytes(int first, std::span<const std::uint8_t> bytes);
  // Whether entries first..last all hold 0 to 15, as data entries must.
  bool AllNibbles(MessageRange range) const;

  bool operator==(const PatchImage&) const = default;

 private:
  std::array<std::int32_t, kPatchSize> entries_{};
};

}  // namespace corvan
