// Reading and writing the files of corvan-patch: patch files read as the editor reads them,
// JSON files, and the one routine by which the tool writes a file.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "protocol/PatchImage.h"

namespace corvan::patchtool {

// Bad usage or input that cannot be read; the text names the file and says what is wrong.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A patch file as the editor reads it: the first 423 bytes, a short file filled up with 26.
struct LoadedPatch {
  PatchImage image;
  std::size_t length = 0;  // the file's own length in bytes
};

// Only a regular file is read, and without waiting: a folder, a FIFO, a device or a socket is
// refused at once. Raises ToolError.
LoadedPatch LoadPatch(const std::string& path);

// The whole of a regular file (a JSON file), refused as LoadPatch refuses. Raises ToolError.
std::string LoadText(const std::string& path);

// Writes the 423 bytes of image, as they stand, to path by the editor's safe replacement: a
// failed write leaves the file that was there intact. Raises ToolError.
void WritePatchOutput(const std::string& path, const PatchImage& image);

}  // namespace corvan::patchtool
