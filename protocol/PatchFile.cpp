#include "PatchFile.h"

#include <span>

#include "DataSet.h"
#include "SafeFile.h"

namespace corvan {

void RecomputeChecksums(PatchImage& image) {
  image[kFirstChecksumIndex] = SysExChecksum(image.Bytes(kFirstChecksummed));
  image[kSecondChecksumIndex] = SysExChecksum(image.Bytes(kSecondChecksummed));
}

void ReadPatchFile(const std::string& path, PatchImage& image) {
  std::vector<std::uint8_t> bytes = ReadRegularFile(path, kPatchSize);
  bytes.resize(kPatchSize, kShortFileFill);
  for (int i = 1; i <= kPatchSize; ++i) image[i] = bytes[static_cast<std::size_t>(i - 1)];
}

void SendPatch(const PatchImage& image, MidiSender& output) {
  for (const MessageRange range : {kFirstMessage, kSecondMessage, kThirdMessage}) {
    const auto bytes = image.Bytes(range);
    output.SendLong(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
}

void WritePatchFile(const std::string& path, PatchImage& image) {
  // The file is made first; only then are the checksums recomputed, and they stay so even
  // when the writing fails.
  SafeFileWriter file(path);
  RecomputeChecksums(image);
  const std::vector<std::uint8_t> bytes = image.Bytes();
  file.Commit(bytes);
}

}  // namespace corvan
