// The input/output error of patch files: the system's error code and its one text, mapped
// from POSIX errno by one table.
#pragma once

#include <stdexcept>
#include <string>

namespace corvan {

// Codes the user sees, in the numbering of the original run-time's file errors.
namespace file_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskFull = 112;
inline constexpr int kDeviceError = 1117;
}  // namespace file_error

// Raised by the patch-file operations. what() is the text for the code, without a full stop;
// where the file is named, followed by it in brackets: "File not found (/home/me/Lead.syx)".
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code);
  // file as the user reads it (UTF-8).
  EInOutError(int code, const std::string& file);

  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// "File not found", "Invalid filename", "Too many open files", "File access denied",
// otherwise "I/O error <code>".
std::string FileErrorText(int code);

// The code for errno err met on path. ENOENT is "file not found" only when the folder that
// should hold path exists; a missing folder makes it "path not found". An errno the table does
// not name keeps its own number, except one that would read as a named code (kDeviceError then).
int FileErrorCode(int err, const std::string& path);

// Raises the error for errno err met on path.
[[noreturn]] void RaiseFileError(int err, const std::string& path);

}  // namespace corvan
