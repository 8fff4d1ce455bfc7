/*
 * Reads and writes patch and JSON files and turns failures into messages a person can act on. Both
 * loaders go through ReadBytes, which checks the kind of file before reading; the writers refuse
 * an empty name and leave the writing to the SafeFile functions. Their EInOutError codes are
 * reworded by FileProblem, which looks at the path again to find the cause, and reach the caller
 * as ToolError.
 */
#include "tools/corvan-patch/PatchFileIo.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"

namespace corvan::patchtool {

namespace {

// The largest JSON file taken: an export is some 10 kB.
constexpr std::size_t kMaxTextBytes = 16u << 20;

void RefuseEmptyName(const std::string& path) {
  if (path.empty()) throw ToolError("an empty file name is no file (give the name of a patch file)");
}

// The clearer words for what is not a regular file; ReadRegularFile refuses it all the same
// should it change in between.
void RefuseOtherKinds(const std::string& path, struct stat& st) {
  RefuseEmptyName(path);
  // A path that cannot be examined is let through here, so that the read itself fails and
  // FileProblem can name the reason.
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) throw ToolError(path + ": is a folder, not a file");
  if (!S_ISREG(st.st_mode)) throw ToolError(path + ": is not a regular file");
}

// On return st holds what stat found before the read, or zeros if stat failed; LoadPatch takes the
// file's size from it.
std::vector<std::uint8_t> ReadBytes(const std::string& path, std::size_t maxBytes, struct stat& st) {
  st = {};
  RefuseOtherKinds(path, st);
  try {
    return ReadRegularFile(path, maxBytes);
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + FileProblem(path, e.ErrorCode()));
  }
}

// A bare file name has no parent part, so the current folder stands in for it.
std::string Parent(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The folder is asked rather than the file, which may not exist yet. If statvfs fails, the answer
// is false and the caller falls back to another message.
bool ReadOnlyFileSystem(const std::string& path) {
  struct statvfs vfs {};
  return ::statvfs(Parent(path).c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

// The nearest folder on the way to path that is missing.
std::string MissingFolder(const std::string& path) {
  // Walks upwards while folders are missing and keeps the last one seen: for /a/b/c/p with only /a
  // present it passes /a/b/c and /a/b and returns /a/b.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::string missing = folder.string();
  for (std::error_code ec; !folder.empty() && !std::filesystem::exists(folder, ec); folder = folder.parent_path()) {
    missing = folder.string();
    // The root is its own parent, so without this the walk could go on forever.
    if (folder == folder.parent_path()) break;
  }
  return missing;
}

}  // namespace

std::string ErrnoText(int err) {
  switch (err) {
    case ENOSPC: return "no space left on the device";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file would be larger than the system allows";
    case EIO: return "the device reports an input/output error";
    case EPIPE: return "the reader has gone (broken pipe)";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the file system is read-only";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "the file name is too long";
    case EISDIR: return "is a folder";
    case ENOENT: return "does not exist";
    default: break;
  }
  std::string text = std::strerror(err);
  // Lowers the first letter so the text fits after "path: ", unless a second capital follows,
  // which suggests an abbreviation.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string FileProblem(const std::string& path, int code) {
  namespace fe = file_error;
  struct stat st {};
  // errno is saved at once, before later calls can overwrite it; 0 means the path could be
  // examined.
  const int statError = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
  switch (code) {
    case fe::kFileNotFound: return "does not exist";
    // One code covers several causes, so the errno from stat picks among them before a missing
    // folder is blamed.
    case fe::kPathNotFound:
      if (statError == ELOOP) return ErrnoText(ELOOP);
      if (statError == ENAMETOOLONG) return ErrnoText(ENAMETOOLONG);
      if (statError == ENOTDIR) return "a part of the path is a file, not a folder";
      return "the folder " + MissingFolder(path) + " does not exist";
    case fe::kAccessDenied:
      if (statError == 0 && S_ISDIR(st.st_mode)) return "is a folder, not a file";
      if (statError == 0 && !S_ISREG(st.st_mode)) return "is not a regular file";
      // Asked before the general answer, since changing permissions would not help on a read-only
      // file system.
      if (ReadOnlyFileSystem(path)) return ErrnoText(EROFS);
      return ErrnoText(EACCES);
    case fe::kTooManyOpenFiles: return "too many files are open";
    case fe::kSharingViolation: return "the file is busy";
    case fe::kDiskFull: return ErrnoText(ENOSPC);
    case fe::kDeviceError: return ErrnoText(EIO);
    // Any code not listed above is looked up as an errno value.
    default: return ErrnoText(code);
  }
}

LoadedPatch LoadPatch(const std::string& path) {
  struct stat st {};
  // One byte beyond a patch is requested, enough to tell a longer file from an exact one without
  // reading it whole.
  const std::vector<std::uint8_t> bytes = ReadBytes(path, kPatchSize + 1, st);
  LoadedPatch patch;
  // For a longer file the bytes read are cut off, so the length comes from stat, but is never less
  // than what was read.
  patch.length = bytes.size() <= static_cast<std::size_t>(kPatchSize)
                     ? bytes.size()
                     : std::max<std::size_t>(bytes.size(), static_cast<std::size_t>(st.st_size));
  // Image entry i comes from byte i - 1. Entries past the end of a short file get the fill value,
  // and only length tells them from real data.
  for (int i = 1; i <= kPatchSize; ++i)
    patch.image[i] =
        static_cast<std::size_t>(i) <= bytes.size() ? bytes[static_cast<std::size_t>(i - 1)] : kShortFileFill;
  return patch;
}

std::string LoadText(const std::string& path) {
  struct stat st {};
  const std::vector<std::uint8_t> bytes = ReadBytes(path, kMaxTextBytes + 1, st);
  // The read limit is one byte above the maximum, so a file of exactly 16777216 bytes still
  // passes.
  if (bytes.size() > kMaxTextBytes) throw ToolError(path + ": is too large for a patch in JSON");
  return std::string(bytes.begin(), bytes.end());
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
  RefuseEmptyName(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw ToolError(path + ": is a folder, not a file");
  try {
    WriteFileSafely(path, bytes);
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + FileProblem(path, e.ErrorCode()));
  }
}

bool WriteNewOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
  RefuseEmptyName(path);
  try {
    // The result is handed on unchanged; only an EInOutError becomes a ToolError.
    return CreateFileSafely(path, bytes);
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + FileProblem(path, e.ErrorCode()));
  }
}

// Keeps a single patch from overwriting a longer file, such as a bank, and does so before anything
// is written. A missing file or one no longer than a patch goes on to WriteOutput, which also
// refuses the empty name skipped here.
void WritePatchOutput(const std::string& path, const PatchImage& image) {
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size > static_cast<off_t>(kPatchSize))
    throw ToolError(path + ": is " + std::to_string(st.st_size) + " bytes long, more than one patch (" +
                    std::to_string(kPatchSize) + "); it is not replaced by one patch");
  const std::vector<std::uint8_t> bytes = image.Bytes();
  WriteOutput(path, bytes);
}

}  // namespace corvan::patchtool
