#include "FileError.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <utility>

namespace corvan {

namespace {

using namespace file_error;

// errno to the code the user sees. The codes are those the original platform gives for the
// same failure, so the texts read as they always did; where the original's code would say
// less than one of the four named texts (a read-only file system, an over-long name), the
// named text wins. An errno missing here is shown as its own number, unless that number is
// one of the named codes (EINTR is 4, ESRCH 3): that would misname it, so it is a device error.
constexpr std::array<std::pair<int, int>, 18> kErrnoCodes{{
    {ENOENT, kFileNotFound},   // kPathNotFound instead when the folder is missing
    {ENOTDIR, kPathNotFound},  // a part of the path is a file, not a folder
    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},  // symbolic links that never end in a file
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EISDIR, kAccessDenied},  // a folder opened as a file
    {EROFS, kAccessDenied},
    {ETXTBSY, kSharingViolation},
    {EBUSY, kSharingViolation},
    {ENOSPC, kDiskFull},
    {EFBIG, kDiskFull},  // a write cut short by the file size limit
    {EDQUOT, kDiskFull},
    {EIO, kDeviceError},
    {ENOMEM, 8},   // not enough memory
    {EINVAL, 87},  // the file does not take this operation
}};

bool FolderExists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // A name right under the root keeps its slash: the folder is "/".
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

EInOutError::EInOutError(int code) : std::runtime_error(FileErrorText(code)), code_(code) {}

EInOutError::EInOutError(int code, const std::string& file)
    : std::runtime_error(FileErrorText(code) + " (" + file + ")"), code_(code) {}

std::string FileErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    default: return "I/O error " + std::to_string(code);
  }
}

int FileErrorCode(int err, const std::string& path) {
  if (err == ENOENT && !FolderExists(path)) return kPathNotFound;
  for (const auto& [e, code] : kErrnoCodes)
    if (e == err) return code;
  if (err == kFileNotFound || err == kPathNotFound || err == kTooManyOpenFiles || err == kAccessDenied)
    return kDeviceError;
  return err;
}

void RaiseFileError(int err, const std::string& path) { throw EInOutError(FileErrorCode(err, path)); }

}  // namespace corvan
