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

// The length ReadPatchFile gives for a file that goes on after its 423rd byte.
inline constexpr std::size_t kLongerThanAPatch = kPatchSize + 1;

// Reads the first 423 bytes of the file at path into image. A shorter file, an empty one
// included, is filled up with 26; bytes after the 423rd are not read. The image changes only
// when the whole read succeeded. Only a regular file is read (ReadRegularFile): a folder, pipe,
// device or socket raises "File access denied" at once, as a read error raises EInOutError.
// Returns the file's length, counted up to kLongerThanAPatch.
std::size_t ReadPatchFile(const std::string& path, PatchImage& image);

// Sends the first (255 bytes), second (155) and third (13) message of image, in that order,
// exactly as they stand. A failing send raises EmidioutputError and sends nothing after it.
void SendPatch(const PatchImage& image, MidiSender& output);

// What a whole-patch send of the editor carries: image with the checksums of its first two
// messages computed over what is sent, so that a device takes a patch edited since it was
// read; the third message as it stands.
PatchImage PatchToSend(const PatchImage& image);

// Recomputes the checksums of the first two messages into image (the third message is never
// touched) and writes the 423 bytes to path by the safe replacement of SafeFile.h: a failed
// save leaves the old file intact. The file is replaced through a temporary file beside it,
// or written in place where it has other hard links, an owner and group the saver cannot keep,
// or a folder that takes no new file; in place, the room for 423 bytes is reserved before an
// old byte is overwritten. A symbolic link has the file it points to saved; anything but a
// regular file, and a file the user may not write, is refused ("File access denied"). The
// checksums stay recomputed even when the write then fails; a file that cannot be made at all
// leaves the image unchanged.
//
// With keepRest, a file at path that is longer than 423 bytes keeps every byte after its 423rd,
// as it holds them when the write starts (a bank of patches, a file another program appended
// to); the 423 bytes take the place of its first 423. Without, the file becomes the 423 bytes.
enum class KeepRest { No, Yes };
void WritePatchFile(const std::string& path, PatchImage& image, KeepRest keepRest = KeepRest::No);

// Entries 254 and 409 become the checksums of the spans they cover.
void RecomputeChecksums(PatchImage& image);

}  // namespace corvan
