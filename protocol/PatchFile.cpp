#include "PatchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <random>
#include <utility>
#include <vector>

#include "DataSet.h"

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

  // Closes now; returns errno of a failing close, 0 otherwise. An interrupted close has
  // released the descriptor on Linux, so it is no failure.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
  }

 private:
  int fd_;
};

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes all bytes; returns 0 or the errno of the write that failed.
int WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // a file that takes nothing would loop forever
    done += static_cast<std::size_t>(n);
  }
  return 0;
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
// followed, so the link stays and the file it points to gets the patch (created when the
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
    if (!to.empty() && to.front() == '/')
      current = to;
    else if (current.find('/') == std::string::npos)
      current = to;
    else
      current = FolderOf(current) + "/" + to;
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
    if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
  }
  errno = EEXIST;
  return FileDescriptor();
}

// fsync, where the file can take it: devices and pipes that cannot report EINVAL.
int Sync(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

// Writes over the target itself, as the only way left: opened without emptying it, and cut
// to 423 bytes only after the new bytes are in, so a longer old file loses its tail only then.
void WriteInPlace(const std::string& target, PatchImage& image) {
  FileDescriptor file(OpenRetrying(target, O_WRONLY | O_CREAT, 0666));
  if (!file.valid()) RaiseFileError(errno, target);
  RecomputeChecksums(image);
  if (const int err = WriteAll(file.get(), image.Bytes())) RaiseFileError(err, target);
  struct stat st {};
  if (::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(file.get(), kPatchSize) != 0)
    RaiseFileError(errno, target);
  if (const int err = Sync(file.get())) RaiseFileError(err, target);
  if (const int err = file.Close()) RaiseFileError(err, target);
}

// Removes the temporary file unless it has been renamed over the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

void SyncFolder(const std::string& path) {
  // Makes the rename itself durable. Not every file system lets a folder be synced; the
  // bytes of the file are already safe, so a refusal here is no failure of the save.
  FileDescriptor folder(OpenRetrying(FolderOf(path), O_RDONLY | O_DIRECTORY));
  if (folder.valid()) ::fsync(folder.get());
}

}  // namespace

void RecomputeChecksums(PatchImage& image) {
  image[kFirstChecksumIndex] = SysExChecksum(image.Bytes(kFirstChecksummed));
  image[kSecondChecksumIndex] = SysExChecksum(image.Bytes(kSecondChecksummed));
}

void ReadPatchFile(const std::string& path, PatchImage& image) {
  FileDescriptor file(OpenRetrying(path, O_RDONLY));
  if (!file.valid()) RaiseFileError(errno, path);

  std::array<std::uint8_t, kPatchSize> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, path);  // a folder fails here too (EISDIR)
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  for (std::size_t i = got; i < bytes.size(); ++i) bytes[i] = kShortFileFill;
  if (const int err = file.Close()) RaiseFileError(err, path);

  for (int i = 1; i <= kPatchSize; ++i) image[i] = bytes[static_cast<std::size_t>(i - 1)];
}

void SendPatch(const PatchImage& image, MidiSender& output) {
  for (const MessageRange range : {kFirstMessage, kSecondMessage, kThirdMessage}) {
    const auto bytes = image.Bytes(range);
    output.SendLong(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
}

void WritePatchFile(const std::string& path, PatchImage& image) {
  const std::string target = FollowLinks(path);

  struct stat old {};
  bool exists = true;
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) RaiseFileError(errno, target);
    exists = false;
  }
  if (exists && S_ISDIR(old.st_mode)) RaiseFileError(EISDIR, target);
  // A file the user may not write stays as it is, although its folder would let us replace it.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseFileError(errno, target);
  // A device or a pipe is written to, never replaced by a plain file.
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(target, image);

  std::string tempPath;
  FileDescriptor file = CreateTemporaryBeside(target, tempPath);
  if (!file.valid()) return WriteInPlace(target, image);
  TemporaryFile temp(tempPath);

  if (exists) {
    // Owner first: changing it may clear the set-id bits that the mode then restores. Both
    // are kept where the system allows; a refusal costs the old permissions, not the patch.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(file.get(), old.st_uid, old.st_gid);
    (void)::fchmod(file.get(), old.st_mode & 07777);
  }

  RecomputeChecksums(image);
  if (const int err = WriteAll(file.get(), image.Bytes())) RaiseFileError(err, target);
  if (const int err = Sync(file.get())) RaiseFileError(err, target);
  if (const int err = file.Close()) RaiseFileError(err, target);

  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    const int err = errno;
    // A folder that lets us add a file but not replace this one (a sticky folder, the
    // file another user's) still lets us write the file itself where it is writable.
    if (err == EPERM || err == EACCES) return WriteInPlace(target, image);
    RaiseFileError(err, target);
  }
  temp.Release();
  SyncFolder(target);
}

}  // namespace corvan
