// Reading and replacing files safely, for every file the editor and its tools write (patch
// files, the settings file): only regular files, never a wait on a pipe or a device, and a
// replacement that leaves the old file whole when it fails. Failures raise EInOutError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "FileError.h"

namespace corvan {

// Reads at most maxBytes from the start of the regular file at path (symbolic links followed).
// The file is opened without waiting, so a pipe, device, socket or folder given as the name is
// refused at once with "File access denied"; a missing file is "File not found", and so on by
// the errno table of FileError.h.
std::vector<std::uint8_t> ReadRegularFile(const std::string& path,
                                          std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// One safe replacement of the file at path, in two steps, so that a caller can change what it
// writes between the file being made and the bytes going in (a failure of the first step then
// leaves the caller's data as it was).
//
// A symbolic link stays a link: the file it points to is replaced (created where it dangles).
// An existing file that is not a regular file, or that the user may not write, is refused with
// "File access denied" and left alone. Everything else goes one of two ways:
//
// - A new file beside the target gets the bytes, is synced and renamed over the target, keeping
//   its permission bits and its owner and group. A failure at any point leaves the old file
//   exactly as it was, and nothing beside it.
// - The target itself is written in place where a replacement would break it or cannot be made:
//   it has other hard links (they would keep the old bytes), its owner and group cannot be given
//   to a new file (another user's file in a shared folder would become the saver's), no file can
//   be made beside it, or its folder refuses the rename (a sticky folder). The old file is opened
//   without emptying it, the new length is reserved first (the size limit checked, then
//   posix_fallocate), so a full disk, a quota or a file-size limit fails before an old byte is
//   overwritten; then the bytes go in, the file is cut to their length and synced. Link count,
//   inode, owner, group and mode stay. What this cannot promise: a crash or a device error in the
//   middle of the write leaves old and new bytes mixed, and a copy-on-write file system may still
//   run out of room while overwriting.
class SafeFileWriter {
 public:
  // Makes the file to write (the temporary file, or the target opened in place). Raises where
  // that fails; nothing on disk has changed then.
  explicit SafeFileWriter(const std::string& path);
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;
  // Removes a temporary file that was never renamed over the target.
  ~SafeFileWriter();

  // Writes bytes as the whole new content and finishes the replacement. Call once (a second
  // call is a std::logic_error).
  void Commit(std::span<const std::uint8_t> bytes);

  // The file really written: path with its symbolic links followed.
  const std::string& Target() const { return target_; }
  // Whether the target is written in place (see above) rather than replaced.
  bool InPlace() const { return inPlace_; }

 private:
  void Prepare();
  void OpenInPlace();
  void CommitInPlace(std::span<const std::uint8_t> bytes);
  void CommitReplacement(std::span<const std::uint8_t> bytes);
  void DropTemporary();

  std::string target_;
  std::string temporary_;  // empty when writing in place, or once renamed
  int fd_ = -1;
  bool inPlace_ = false;
  bool committed_ = false;
};

// Replaces the file at path with bytes, as SafeFileWriter does.
void WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

// Makes a new file at path holding bytes, never replacing anything: returns false, with nothing
// written, where path names a file, a folder, a link or anything else already (also one made
// while the bytes were going in). The bytes go into a new file beside it, are synced, and only
// then is that file given the name. Raises EInOutError where the file cannot be made.
[[nodiscard]] bool CreateFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

// Renames from to to, never replacing what to names: false with errno set (EEXIST where to is
// taken, EXDEV where they lie on two file systems). Where the file system cannot promise it
// (no renameat2 and no hard links), a name that is taken is refused first, which a program
// making that name at the same moment could still beat.
[[nodiscard]] bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace corvan
