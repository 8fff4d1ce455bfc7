#include "tools/corvan-patch/PatchFileIo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"

namespace corvan::patchtool {

namespace {

// The largest JSON file taken: an export is some 30 kB.
constexpr std::size_t kMaxTextBytes = 16u << 20;

// A clearer word than "File access denied" for what is not a regular file; ReadRegularFile
// refuses it all the same should it change in between.
void RefuseOtherKinds(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) throw ToolError(path + ": is a folder, not a file");
  if (!S_ISREG(st.st_mode)) throw ToolError(path + ": is not a regular file");
}

std::vector<std::uint8_t> ReadBytes(const std::string& path, std::size_t maxBytes, struct stat& st) {
  st = {};
  RefuseOtherKinds(path, st);
  try {
    return ReadRegularFile(path, maxBytes);
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + e.what());
  }
}

}  // namespace

LoadedPatch LoadPatch(const std::string& path) {
  struct stat st {};
  const std::vector<std::uint8_t> bytes = ReadBytes(path, kPatchSize + 1, st);
  LoadedPatch patch;
  patch.length = bytes.size() <= static_cast<std::size_t>(kPatchSize)
                     ? bytes.size()
                     : std::max<std::size_t>(bytes.size(), static_cast<std::size_t>(st.st_size));
  for (int i = 1; i <= kPatchSize; ++i)
    patch.image[i] =
        static_cast<std::size_t>(i) <= bytes.size() ? bytes[static_cast<std::size_t>(i - 1)] : kShortFileFill;
  return patch;
}

std::string LoadText(const std::string& path) {
  struct stat st {};
  const std::vector<std::uint8_t> bytes = ReadBytes(path, kMaxTextBytes + 1, st);
  if (bytes.size() > kMaxTextBytes) throw ToolError(path + ": is too large for a patch in JSON");
  return std::string(bytes.begin(), bytes.end());
}

void WritePatchOutput(const std::string& path, const PatchImage& image) {
  try {
    WriteFileSafely(path, image.Bytes());
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + e.what());
  }
}

}  // namespace corvan::patchtool
