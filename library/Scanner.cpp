#include "library/Scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "protocol/FileError.h"

namespace corvan::library {

namespace {

constexpr const char* kTooLarge = "is too large for a bank (more than 16 MiB)";

bool IsPatchFileName(std::string_view name) {
  if (name.size() < 5) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 's' &&
         std::tolower(static_cast<unsigned char>(ext[2])) == 'y' &&
         std::tolower(static_cast<unsigned char>(ext[3])) == 'x';
}

std::string Normal(const std::string& folder) {
  std::string f = std::filesystem::path(folder).lexically_normal().string();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

std::int64_t TimeNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The bytes of the file name in the folder open as dirfd, with the stat of the open file.
// Opened without waiting and checked once open, as the name may have changed since it was
// listed. The read stops at the size the file has when opened (plus what it grew by). bytes
// is the caller's, kept from file to file so that a scan allocates it once.
void ReadFileAt(int dirfd, const char* name, const std::string& path, struct stat& st,
                std::vector<std::uint8_t>& bytes) {
  const Descriptor file(::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) RaiseFileError(errno, path);
  if (::fstat(file.get(), &st) != 0) RaiseFileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw EInOutError(file_error::kAccessDenied);
  const std::size_t limit = device::kMaxBankBytes + 1;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size >= limit) throw device::BankError(kTooLarge);
  // One byte more than its size, so that a file that grew since fstat is seen to.
  bytes.resize(size + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() >= limit) break;
      bytes.resize(std::min(limit, bytes.size() * 2));
    }
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got == size) break;  // what the file held when opened: no second read to find its end
  }
  bytes.resize(got);
  if (bytes.size() > device::kMaxBankBytes) throw device::BankError(kTooLarge);
}

FileEntry Entry(const std::string& folder, const std::string& path, const struct stat& st,
                const std::vector<std::uint8_t>& bytes, const device::PatchCheck& check) {
  FileEntry file;
  file.folder = folder;
  file.relative = path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
  file.path = path;
  file.size = static_cast<std::int64_t>(bytes.size());
  file.mtimeNs = TimeNs(st);
  file.hash = ContentHash(bytes);
  device::Bank bank = device::SplitBank(bytes, check);
  file.bank = bank.groups.size() > 1;
  file.patches.reserve(bank.groups.size());
  for (device::BankGroup& group : bank.groups)
    file.patches.push_back({group.number, Summarize(group.image), std::move(group.problems)});
  if (file.patches.empty())
    file.patches.push_back(
        {1, {}, {{1, "no patch in the file: none of its " + std::to_string(bytes.size()) + " bytes opens one"}}});
  return file;
}

// One scan: the folders walked one after another, each file read while its folder is open (a
// name opened relative to the folder costs no walk of the whole path), its subfolders walked
// after it is closed, so that a deep tree holds one descriptor at a time.
class ScanRun {
 public:
  ScanRun(const ScanCache& cache, const ScanOptions& options, const device::PatchCheck& check,
          const std::vector<std::string>& folders)
      : cache_(cache), options_(options), check_(check), overlap_(Overlap(folders)) {}

  void Folder(const std::string& folder) {
    int error = 0;
    Walk(folder, folder, error, true);
    if (error) result_.failures.push_back({folder, FileErrorText(FileErrorCode(error, folder))});
  }

  ScanResult Finish() {
    // Each folder's files come in the order of their names, its subfolders' after them: sorted
    // already, unless a folder holds files named after a subfolder's name, or folders were given
    // out of order.
    const auto byPath = [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; };
    if (!std::is_sorted(result_.files.begin(), result_.files.end(), byPath))
      std::sort(result_.files.begin(), result_.files.end(), byPath);
    // The window keeps the result while the library is open: no room for a doubling left over.
    result_.files.shrink_to_fit();
    return std::move(result_);
  }

  bool Stopped() {
    if (options_.stop && options_.stop->load()) result_.stopped = true;
    return result_.stopped;
  }

 private:
  // Links to files are taken, links to folders are not followed, so a loop ends; folders that
  // cannot be read are left out, as a file manager leaves them.
  void Walk(const std::string& top, const std::string& folder, int& topError, bool isTop) {
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isTop ? 0 : O_NOFOLLOW));
    if (opened < 0) {
      if (isTop) topError = errno;
      return;
    }
    DIR* dir = ::fdopendir(opened);
    if (!dir) {
      if (isTop) topError = errno;
      ::close(opened);
      return;
    }
    const int fd = ::dirfd(dir);
    // Names first, then each file in the order of its name: the order files are usually made
    // in, which keeps the system's look-ups near each other (far faster than the folder's own
    // order on a large folder).
    struct Name {
      std::string name;
      unsigned char type;
    };
    std::vector<Name> names;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN && !IsPatchFileName(name)) continue;
      names.push_back({std::string(name), e->d_type});
    }
    std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) { return a.name < b.name; });

    std::vector<std::string> subfolders;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const Name& entry : names) {
      if (Stopped()) break;
      const char* name = entry.name.c_str();
      unsigned char type = entry.type;
      struct stat st {};
      bool looked = false;  // st holds the file's own kind, through a link
      if (type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
        looked = type == DT_REG;
      }
      if (type == DT_DIR) {
        subfolders.push_back(prefix + entry.name);
        continue;
      }
      if ((type != DT_REG && type != DT_LNK) || !IsPatchFileName(entry.name)) continue;
      std::string path = prefix + entry.name;
      if (overlap_ && !seen_.insert(path).second) continue;  // under an earlier folder too
      // A link is looked through before anything is opened: a folder, pipe, device or socket
      // named .syx is left alone.
      if (type == DT_LNK && (::fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))) continue;
      looked = looked || type == DT_LNK;
      File(fd, name, top, path, looked ? &st : nullptr);
    }
    ::closedir(dir);
    for (const std::string& sub : subfolders) {
      if (Stopped()) return;
      Walk(top, sub, topError, false);
    }
  }

  // An unchanged file (its size and time as cached) is taken from the cache; only then is a
  // stat needed before the file is opened.
  void File(int dirfd, const char* name, const std::string& folder, const std::string& path,
            const struct stat* looked) {
    try {
      // A first scan has no cache: no hash of the path for a look-up that cannot find it.
      const auto cached = cache_.empty() ? cache_.end() : cache_.find(path);
      if (cached != cache_.end()) {
        struct stat st {};
        if (looked) st = *looked;
        if (!looked && ::fstatat(dirfd, name, &st, 0) != 0) RaiseFileError(errno, path);
        if (cached->second.size == static_cast<std::int64_t>(st.st_size) && cached->second.mtimeNs == TimeNs(st)) {
          FileEntry& file = result_.files.emplace_back(cached->second);
          file.folder = folder;
          file.relative = path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
          Done();
          return;
        }
      }
      struct stat st {};
      ReadFileAt(dirfd, name, path, st, buffer_);
      result_.files.push_back(Entry(folder, path, st, buffer_, check_));
      ++result_.read;
    } catch (const EInOutError& e) {
      result_.failures.push_back({path, e.what()});
    } catch (const device::BankError& e) {
      result_.failures.push_back({path, e.what()});
    }
    Done();
  }

  void Done() const {
    if (options_.progress) options_.progress(result_.files.size() + result_.failures.size());
  }

  // Whether one folder lies in another, so that a file may be met twice: only then is each
  // file's path kept to tell (a look-up per file that a scan of separate folders need not pay).
  static bool Overlap(const std::vector<std::string>& folders) {
    for (std::size_t i = 0; i < folders.size(); ++i)
      for (std::size_t j = 0; j < folders.size(); ++j) {
        const std::string inner = folders[i].back() == '/' ? folders[i] : folders[i] + "/";
        const std::string outer = folders[j].back() == '/' ? folders[j] : folders[j] + "/";
        if (i != j && inner.compare(0, outer.size(), outer) == 0) return true;
      }
    return false;
  }

  const ScanCache& cache_;
  const ScanOptions& options_;
  const device::PatchCheck& check_;
  const bool overlap_;
  std::unordered_set<std::string> seen_;
  std::vector<std::uint8_t> buffer_;  // the file being read
  ScanResult result_;
};

}  // namespace

std::string RowName(const FileEntry& file, const PatchEntry& patch) {
  return file.bank ? file.relative + "@" + std::to_string(patch.number) : file.relative;
}

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// Little-endian on every machine, so that a database means the same wherever it is read.
std::uint64_t Word64(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

std::uint32_t Word32(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

std::uint64_t Round(std::uint64_t acc, std::uint64_t input) { return std::rotl(acc + input * kPrime2, 31) * kPrime1; }

std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane) { return (acc ^ Round(0, lane)) * kPrime1 + kPrime4; }

}  // namespace

// Four independent lanes of 8-byte words, so that a patch's 423 bytes cost some 50 multiplies
// that the processor runs side by side, instead of 423 in a chain (byte-wise FNV-1a took most
// of a microsecond a file, a sixth of a first scan's own work).
std::uint64_t ContentHash(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  std::uint64_t h;
  if (bytes.size() >= 32) {
    std::uint64_t a = kPrime1 + kPrime2, b = kPrime2, c = 0, d = 0 - kPrime1;
    for (; end - p >= 32; p += 32) {
      a = Round(a, Word64(p));
      b = Round(b, Word64(p + 8));
      c = Round(c, Word64(p + 16));
      d = Round(d, Word64(p + 24));
    }
    h = std::rotl(a, 1) + std::rotl(b, 7) + std::rotl(c, 12) + std::rotl(d, 18);
    for (const std::uint64_t lane : {a, b, c, d}) h = Merge(h, lane);
  } else {
    h = kPrime5;
  }
  h += bytes.size();
  for (; end - p >= 8; p += 8) h = std::rotl(h ^ Round(0, Word64(p)), 27) * kPrime1 + kPrime4;
  if (end - p >= 4) {
    h = std::rotl(h ^ (Word32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
  }
  for (; p < end; ++p) h = std::rotl(h ^ (*p * kPrime5), 11) * kPrime1;
  // Every input bit reaches every output bit.
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

FileEntry ScanFile(const std::string& folder, const std::string& relative, const device::PatchCheck& check) {
  const std::string normal = Normal(folder);
  const std::string path = normal.back() == '/' ? normal + relative : normal + "/" + relative;
  // Looked at first, so that a device is never opened (a tape or a serial line reacts to that).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) RaiseFileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw EInOutError(file_error::kAccessDenied);
  std::vector<std::uint8_t> bytes;
  ReadFileAt(AT_FDCWD, path.c_str(), path, st, bytes);
  return Entry(normal, path, st, bytes, check);
}

ScanResult Scan(const std::vector<std::string>& folders, const ScanCache& cache, const ScanOptions& options) {
  // Without a check of its own, a scan words problems as corvan-patch check does.
  const device::PatchCheck check = options.check ? options.check : device::PatchCheck(device::CheckBankPatch);
  std::vector<std::string> normal;
  normal.reserve(folders.size());
  for (const std::string& given : folders) normal.push_back(Normal(given));
  ScanRun run(cache, options, check, normal);
  for (const std::string& folder : normal) {
    if (run.Stopped()) break;
    run.Folder(folder);
  }
  return run.Finish();
}

}  // namespace corvan::library
