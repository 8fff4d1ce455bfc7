// Patch files: the 423 bytes of a patch image read from and written to disk, and the whole
// patch sent to the device as its three messages. File failures raise EInOutError.
#pragma once

#include <string>

#include "FileError.h"
#include "MidiSender.h"
#include "PatchImage.h"

namespace corvan {

inline constexpr const char* kPatchFileExtension = "syx";
inline constexpr const char* kDefaultPatchFileName = "Default.syx";

// The value a missing byte of a short file reads as.
inline constexpr std::uint8_t kShortFileFill = 26;

// Reads the first 423 bytes of the file at path into image. A shorter file, an empty one
// included, is filled up with 26; bytes after the 423rd are not read. The image changes only
// when the whole read succeeded; a folder or a read error raises EInOutError.
void ReadPatchFile(const std::string& path, PatchImage& image);

// Sends the first (255 bytes), second (155) and third (13) message of image, in that order,
// exactly as they stand. A failing send raises EmidioutputError and sends nothing after it.
void SendPatch(const PatchImage& image, MidiSender& output);

// Recomputes the checksums of the first two messages into image (the third message is never
// touched) and writes the 423 bytes to path. The old file is replaced only once all 423 bytes
// are written and synced to a temporary file beside it, so a failed save leaves it intact;
// a symbolic link has the file it points to replaced, and the file keeps its permissions.
// Where no temporary file can be made beside it (a folder that refuses new files) the file
// is written in place; a file the user may not write is refused ("File access denied") as
// before, and a device or pipe is written to, never replaced. The checksums stay recomputed even when the write then fails; a file
// that cannot be opened at all leaves the image unchanged.
void WritePatchFile(const std::string& path, PatchImage& image);

// Entries 254 and 409 become the checksums of the spans they cover.
void RecomputeChecksums(PatchImage& image);

}  // namespace corvan
