// The device memory and its patch-file form.
#include "device/Memory.h"

#include "device/Parameters.h"
#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"

namespace corvan::device {

namespace {

// The first message carries addresses 0 to kLastFirstMessageAddress + 1, the second the rest.
constexpr std::int32_t kSecondMessageAddress = kLastFirstMessageAddress + 2;

// Image index of the entry at any address, even or odd.
constexpr int IndexOf(std::int32_t address) { return address >= kSecondMessageAddress ? address + 21 : address + 10; }

void PutHeader(PatchImage& image, int start, std::int32_t address) {
  int i = start;
  for (std::uint8_t b : kExclusiveHeader) image[i++] = b;
  for (std::uint8_t b : AddressField(address)) image[i++] = b;
}

}  // namespace

std::int32_t DeviceMemory::Value(std::int32_t address) const {
  const auto a = static_cast<std::size_t>(address);
  return 16 * nibbles[a] + nibbles[a + 1];
}

void DeviceMemory::Store(std::int32_t address, std::int32_t value) {
  const auto a = static_cast<std::size_t>(address);
  nibbles[a] = value / 16;
  nibbles[a + 1] = value % 16;
}

DeviceMemory MemoryFromImage(const PatchImage& image) {
  // Each message's addresses lie one after another in the image: two runs, copied as such (a
  // library scan sums up every patch it finds).
  DeviceMemory memory;
  for (std::int32_t a = 0; a < kSecondMessageAddress; ++a)
    memory.nibbles[static_cast<std::size_t>(a)] = image[IndexOf(0) + a];
  for (std::int32_t a = kSecondMessageAddress; a < kMemorySize; ++a)
    memory.nibbles[static_cast<std::size_t>(a)] = image[IndexOf(kSecondMessageAddress) + (a - kSecondMessageAddress)];
  return memory;
}

PatchImage ImageFromMemory(const DeviceMemory& memory) {
  PatchImage image;
  PutHeader(image, kFirstMessage.first, 0);
  image[kFirstMessage.last] = kEndOfExclusive;
  PutHeader(image, kSecondMessage.first, kSecondMessageAddress);
  image[kSecondMessage.last] = kEndOfExclusive;
  for (std::int32_t a = 0; a < kMemorySize; ++a) image[IndexOf(a)] = memory.nibbles[static_cast<std::size_t>(a)] & 0xFF;

  const std::int32_t algorithm = Row(ParamId::Algorithm).address;
  const auto third = BuildDataSetMessage(AddressField(algorithm), memory.Value(algorithm));
  for (std::size_t i = 0; i < third.size(); ++i) image[kThirdMessage.first + static_cast<int>(i)] = third[i];

  RecomputeChecksums(image);
  return image;
}

DeviceMemory DefaultMemory() {
  DeviceMemory memory;
  const std::int32_t wahType = Row(ParamId::WAHType).defaultValue;
  for (const ParamRow& row : Table()) {
    switch (row.control) {
      case Control::NameEdit:  // its characters have rows of their own
      case Control::NoteList:  // the knob sharing the address holds the default
        continue;
      default: break;
    }
    if (row.mode == ModeRule::WahAutoOnly && !WahIsAuto(wahType)) continue;
    const bool other = row.mode == ModeRule::WahAddress && WahIsAuto(wahType);
    memory.Store(other ? row.otherAddress : row.address, row.defaultValue);
  }
  return memory;
}

}  // namespace corvan::device
