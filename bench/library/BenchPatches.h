// Patch files for the library's benchmarks: whole, correct patches that differ by a seed, in
// name and data, so that nothing is the same twice.
#pragma once

#include <filesystem>
#include <string>

#include "protocol/DataSet.h"
#include "protocol/PatchFile.h"
#include "tests/support/TempFolder.h"

namespace corvan::bench {

using testing::Bytes;

inline Bytes Patch(int seed) {
  PatchImage image;
  int i = 1;
  for (std::uint8_t b : kExclusiveHeader) image[i++] = b;
  for (std::uint8_t b : AddressField(0)) image[i++] = b;
  i = kSecondMessage.first;
  for (std::uint8_t b : kExclusiveHeader) image[i++] = b;
  for (std::uint8_t b : AddressField(244)) image[i++] = b;
  for (int k = 10; k <= 253; ++k) image[k] = (k + seed) % 16;
  for (int k = 265; k <= 408; ++k) image[k] = (k * 3 + seed) % 16;
  image[12] = 0;
  image[13] = 0;
  for (int k = 18; k <= 43; k += 2) {
    image[k] = 4;
    image[k + 1] = 1 + (k + seed) % 10;
  }
  image[kFirstMessage.last] = kEndOfExclusive;
  image[kSecondMessage.last] = kEndOfExclusive;
  const Bytes third = BuildDataSetMessage(AddressField(2), 0);
  for (int k = 0; k < 13; ++k) image[kThirdMessage.first + k] = third[static_cast<std::size_t>(k)];
  RecomputeChecksums(image);
  return image.Bytes();
}

// A library of 10,000 patch files under root, in 100 folders of 100 ("0/patch 0.syx" on).
inline void WriteHundredFolders(const std::string& root) {
  for (int n = 0; n < 10'000; ++n) {
    const std::string sub = root + "/" + std::to_string(n / 100);
    std::filesystem::create_directories(sub);
    testing::WriteFileBytes(sub + "/patch " + std::to_string(n) + ".syx", Patch(n));
  }
}

}  // namespace corvan::bench
