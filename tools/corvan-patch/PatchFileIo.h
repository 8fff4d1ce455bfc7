// Reading and writing the files of corvan-patch: patch files read as the editor reads them,
// JSON files, and the one routine by which the tool writes a file. Every failure names the
// file and says its cause in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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
// refused at once. An empty name is bad usage. Raises ToolError.
LoadedPatch LoadPatch(const std::string& path);

// The whole of a regular file (a JSON file), refused as LoadPatch refuses. Raises ToolError.
std::string LoadText(const std::string& path);

// Writes bytes to path by the editor's safe replacement: a failed write leaves the file that
// was there intact. Raises ToolError.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes);
// The 423 bytes of image, as they stand, as the whole file. An existing file longer than one
// patch is not replaced: it would be a bank cut to one patch (BankFiles.h writes into a bank).
void WritePatchOutput(const std::string& path, const PatchImage& image);
// Writes a new file at path, never replacing anything (CreateFileSafely): false, with nothing
// written, where the name is taken, also by a file made while the bytes were going in.
[[nodiscard]] bool WriteNewOutput(const std::string& path, std::span<const std::uint8_t> bytes);

// What went wrong on path, in words ("the folder nodir does not exist", "is a folder", "no
// space left on the device"), for the error code of a failed read or write.
std::string FileProblem(const std::string& path, int code);

// The cause of errno err in words, as FileProblem says it ("no space left on the device").
std::string ErrnoText(int err);

}  // namespace corvan::patchtool
