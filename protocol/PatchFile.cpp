#include "PatchFile.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "DataSet.h"
#include "SafeFile.h"

namespace corvan {

void RecomputeChecksums(PatchImage& image) {
  image[kFirstChecksumIndex] = SysExChecksum(image.Bytes(kFirstChecksummed));
  image[kSecondChecksumIndex] = SysExChecksum(image.Bytes(kSecondChecksummed));
}

std::size_t ReadPatchFile(const std::string& path, PatchImage& image) {
  std::vector<std::uint8_t> bytes = ReadRegularFile(path, kLongerThanAPatch);
  const std::size_t length = bytes.size();
  bytes.resize(kPatchSize, kShortFileFill);
  for (int i = 1; i <= kPatchSize; ++i) image[i] = bytes[static_cast<std::size_t>(i - 1)];
  return length;
}

void SendPatch(const PatchImage& image, MidiSender& output) {
  for (const MessageRange range : {kFirstMessage, kSecondMessage, kThirdMessage}) {
    const auto bytes = image.Bytes(range);
    output.SendLong(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
}

PatchImage PatchToSend(const PatchImage& image) {
  PatchImage sent = image;
  RecomputeChecksums(sent);
  return sent;
}

void WritePatchFile(const std::string& path, PatchImage& image, KeepRest keepRest) {
  // The file is made first; only then are the checksums recomputed, and they stay so even
  // when the writing fails.
  SafeFileWriter file(path);
  std::vector<std::uint8_t> rest;
  if (keepRest == KeepRest::Yes) {
    // Read through the writer's own target: a link's file, left whole until the commit.
    try {
      rest = ReadRegularFile(file.Target());
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != file_error::kFileNotFound) throw;
    }
    rest.erase(rest.begin(), rest.begin() + std::min<std::ptrdiff_t>(kPatchSize, std::ssize(rest)));
  }
  RecomputeChecksums(image);
  std::vector<std::uint8_t> bytes = image.Bytes();
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  file.Commit(bytes);
}

}  // namespace corvan
