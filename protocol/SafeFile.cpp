// Reading regular files without waiting, and the safe replacement: a temporary file renamed over
// the target, or the target written in place with its new size reserved first.
#include "SafeFile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <utility>

namespace corvan {

namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Closes fd; returns errno of a failing close, 0 otherwise. An interrupted close has released
// the descriptor on Linux, so it is no failure.
int CloseDescriptor(int& fd) {
  const int closing = std::exchange(fd, -1);
  if (closing >= 0 && ::close(closing) != 0 && errno != EINTR) return errno;
  return 0;
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Anything but a regular file is refused as a folder always was.
[[noreturn]] void RaiseNotARegularFile() { throw EInOutError(file_error::kAccessDenied); }

// A descriptor opened with O_NONBLOCK, checked to be a regular file, then made blocking again
// so that reads and writes behave as on any file.
void RequireRegular(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) RaiseNotARegularFile();
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Writes all bytes from the start of the file; returns 0 or the errno of the write that failed.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, bool fromStart) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = fromStart ? ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done))
                                : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // a file that takes nothing would loop forever
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// fsync, where the file system can take it (some report EINVAL).
int Sync(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL) return 0;
  return errno;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that a save really replaces: the last part of path with its symbolic links
// followed, so the link stays and the file it points to gets the bytes (created when the
// link dangles). Folders on the way are left to the kernel.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return current;
      RaiseFileError(errno, current);
    }
    if (!S_ISLNK(st.st_mode)) return current;
    if (hops == kMaxLinkHops) RaiseFileError(ELOOP, path);
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) RaiseFileError(errno, current);
    if (static_cast<std::size_t>(n) == target.size()) continue;  // grew meanwhile: read again
    const std::string to(target.data(), static_cast<std::size_t>(n));
    // A link's target is taken from the link's own folder, unless it is absolute or the link
    // stands in the working folder.
    if ((!to.empty() && to.front() == '/') || current.find('/') == std::string::npos)
      current = to;
    else
      current = FolderOf(current).append("/").append(to);
  }
}

// A new, empty file beside target, created as the target itself would be (mode 0666 less
// the umask), or an invalid descriptor with errno set.
FileDescriptor CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::minstd_rand rng(seed ^ static_cast<unsigned>(::getpid()) ^ (counter.fetch_add(1) * 2654435761u));
  const std::string stem = FolderOf(target) + "/." + NameOf(target) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, '0');
    for (char& c : suffix) c = kDigits[rng() % 36];
    tempPath = stem + suffix;
    const int fd = OpenRetrying(tempPath, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) {
      if (fd < 0) tempPath.clear();
      return FileDescriptor(fd);
    }
  }
  tempPath.clear();
  errno = EEXIST;
  return FileDescriptor();
}

void SyncFolder(const std::string& path) {
  // Makes the rename itself durable. Not every file system lets a folder be synced; the
  // bytes of the file are already safe, so a refusal here is no failure of the save.
  FileDescriptor folder(OpenRetrying(FolderOf(path), O_RDONLY | O_DIRECTORY));
  if (folder.valid()) ::fsync(folder.get());
}

}  // namespace

std::vector<std::uint8_t> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // Looked at before opening, so that a device is never opened at all (a serial line or a tape
  // reacts to that); the descriptor is checked again, as the name may change in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) RaiseFileError(errno, path);
  if (!S_ISREG(st.st_mode)) RaiseNotARegularFile();
  FileDescriptor file(OpenRetrying(path, O_RDONLY | O_NONBLOCK));
  if (!file.valid()) RaiseFileError(errno, path);
  RequireRegular(file.get());

  std::vector<std::uint8_t> bytes;
  std::size_t want = std::min<std::size_t>(maxBytes, 65536);
  while (bytes.size() < maxBytes) {
    const std::size_t got = bytes.size();
    bytes.resize(got + std::min(want, maxBytes - got));
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      bytes.resize(got);
      if (errno == EINTR) continue;
      RaiseFileError(errno, path);
    }
    bytes.resize(got + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  int fd = file.Release();
  if (const int err = CloseDescriptor(fd)) RaiseFileError(err, path);
  return bytes;
}

SafeFileWriter::SafeFileWriter(const std::string& path) : target_(FollowLinks(path)) {
  // A constructor that throws runs no destructor: what was made so far goes here.
  try {
    Prepare();
  } catch (...) {
    DropTemporary();
    throw;
  }
}

void SafeFileWriter::Prepare() {
  struct stat old {};
  bool exists = true;
  if (::stat(target_.c_str(), &old) != 0) {
    if (errno != ENOENT) RaiseFileError(errno, target_);
    exists = false;
  }
  if (exists && !S_ISREG(old.st_mode)) RaiseNotARegularFile();
  // A file the user may not write stays as it is, although its folder would let us replace it.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) RaiseFileError(errno, target_);
  // Replacing one name of several would leave the others on the old bytes.
  if (exists && old.st_nlink > 1) {
    OpenInPlace();
    return;
  }

  FileDescriptor temp = CreateTemporaryBeside(target_, temporary_);
  if (!temp.valid()) {
    OpenInPlace();
    return;
  }
  fd_ = temp.Release();
  if (!exists) return;

  // Owner first: changing it may clear the set-id bits that the mode then restores. A file
  // whose owner and group the saver cannot give to a new file is written where it is, so that
  // it stays its owner's.
  struct stat made {};
  if (::fstat(fd_, &made) != 0) RaiseFileError(errno, target_);
  const bool keepsOwner =
      (made.st_uid == old.st_uid && made.st_gid == old.st_gid) || ::fchown(fd_, old.st_uid, old.st_gid) == 0;
  if (!keepsOwner || ::fchmod(fd_, old.st_mode & 07777) != 0) {
    DropTemporary();
    OpenInPlace();
  }
}

SafeFileWriter::~SafeFileWriter() { DropTemporary(); }

void SafeFileWriter::DropTemporary() {
  if (fd_ >= 0) (void)CloseDescriptor(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void SafeFileWriter::OpenInPlace() {
  inPlace_ = true;
  // Without O_NONBLOCK a pipe put in place of the file would wait for a reader for ever.
  fd_ = OpenRetrying(target_, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    if (errno == ENXIO) RaiseNotARegularFile();  // a pipe without reader, a device not there
    RaiseFileError(errno, target_);
  }
  RequireRegular(fd_);
}

void SafeFileWriter::Commit(std::span<const std::uint8_t> bytes) {
  if (committed_) throw std::logic_error("SafeFileWriter committed twice");
  committed_ = true;
  if (inPlace_)
    CommitInPlace(bytes);
  else
    CommitReplacement(bytes);
}

void SafeFileWriter::CommitInPlace(std::span<const std::uint8_t> bytes) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) RaiseFileError(errno, target_);
  const auto length = static_cast<off_t>(bytes.size());

  // Room first, so that nothing old is overwritten by a write that cannot end. A write past
  // the file-size limit would stop in the middle of the old bytes, even where they exist.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(length) > limit.rlim_cur)
    RaiseFileError(EFBIG, target_);
  if (length > st.st_size) {
    // Only the part past the old end: the old blocks are there already.
    int err;
    do err = ::posix_fallocate(fd_, st.st_size, length - st.st_size);
    while (err == EINTR);
    if (err != 0) {
      (void)::ftruncate(fd_, st.st_size);  // a reservation that failed part-way may have grown it
      RaiseFileError(err, target_);
    }
  }

  if (const int err = WriteAll(fd_, bytes, true)) RaiseFileError(err, target_);
  if (::ftruncate(fd_, length) != 0) RaiseFileError(errno, target_);
  if (const int err = Sync(fd_)) RaiseFileError(err, target_);
  if (const int err = CloseDescriptor(fd_)) RaiseFileError(err, target_);
}

void SafeFileWriter::CommitReplacement(std::span<const std::uint8_t> bytes) {
  if (const int err = WriteAll(fd_, bytes, false)) RaiseFileError(err, target_);
  if (const int err = Sync(fd_)) RaiseFileError(err, target_);
  if (const int err = CloseDescriptor(fd_)) RaiseFileError(err, target_);

  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    // A folder that lets us add a file but not replace this one (a sticky folder, the file
    // another user's) still lets us write the file itself where it is writable.
    if (err != EPERM && err != EACCES) RaiseFileError(err, target_);
    DropTemporary();
    OpenInPlace();
    CommitInPlace(bytes);
    return;
  }
  temporary_.clear();
  SyncFolder(target_);
}

void WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes) {
  SafeFileWriter writer(path);
  writer.Commit(bytes);
}

bool CreateFileSafely(const std::string& path, std::span<const std::uint8_t> bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return false;
  if (errno != ENOENT) RaiseFileError(errno, path);
  std::string temporary;
  FileDescriptor file = CreateTemporaryBeside(path, temporary);
  if (!file.valid()) RaiseFileError(errno, path);
  struct Dropper {
    std::string& path;
    ~Dropper() {
      if (!path.empty()) ::unlink(path.c_str());
    }
  } dropper{temporary};
  int fd = file.Release();
  int err = WriteAll(fd, bytes, false);
  if (!err) err = Sync(fd);
  if (const int closing = CloseDescriptor(fd); !err) err = closing;
  if (err) RaiseFileError(err, path);
  if (!RenameNoReplace(temporary, path)) {
    if (errno == EEXIST) return false;
    RaiseFileError(errno, path);
  }
  temporary.clear();
  SyncFolder(path);
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A second name made only where none is, then the first taken away: a file is never lost.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST || errno == EXDEV || errno == ENOENT) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace corvan
