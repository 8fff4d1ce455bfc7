#include "library/Scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

struct Found {
  std::string path;
  std::size_t folder;  // index into the scan's normal folders
  struct stat st;
};

// One folder's names, read while it is open; its subfolders are walked after it is closed, so
// that a deep tree holds one descriptor at a time. Files are looked at relative to the open
// folder (no walk of the whole path for each). Links to files are taken, links to folders are
// not followed, so a loop ends; folders that cannot be read are left out, as a file manager
// leaves them.
void Walk(const std::string& folder, std::size_t index, std::vector<Found>& found, int& topError, bool top) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (top) topError = errno;
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    if (top) topError = errno;
    ::close(fd);
    return;
  }
  std::vector<std::string> subfolders;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = e->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
      if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    if (type == DT_DIR) {
      subfolders.push_back(prefix + std::string(name));
      continue;
    }
    if ((type != DT_REG && type != DT_LNK) || !IsPatchFileName(name)) continue;
    // The file's own kind, through a link: a folder, pipe, device or socket named .syx is left.
    if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({prefix + std::string(name), index, st});
  }
  ::closedir(dir);
  for (const std::string& sub : subfolders) Walk(sub, index, found, topError, false);
}

// The file's bytes, up to one past the bound. Opened without waiting and checked again once
// open, as the name may have changed since it was looked at.
std::vector<std::uint8_t> ReadFile(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseFileError(errno, path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) RaiseFileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw EInOutError(file_error::kAccessDenied);
  const std::size_t limit = device::kMaxBankBytes + 1;
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, limit));
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() >= limit) break;
      bytes.resize(std::min(limit, bytes.size() * 2));  // the file grew since fstat
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  if (bytes.size() > device::kMaxBankBytes) throw device::BankError(kTooLarge);
  return bytes;
}

FileEntry Entry(const std::string& folder, std::string path, const struct stat& st,
                const std::vector<std::uint8_t>& bytes, const device::PatchCheck& check) {
  FileEntry file;
  file.folder = folder;
  file.relative = path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
  file.path = std::move(path);
  file.size = static_cast<std::int64_t>(bytes.size());
  file.mtimeNs = TimeNs(st);
  file.hash = ContentHash(bytes);
  const device::Bank bank = device::SplitBank(bytes, check);
  file.bank = bank.groups.size() > 1;
  file.patches.reserve(bank.groups.size());
  for (const device::BankGroup& group : bank.groups)
    file.patches.push_back({group.number, Summarize(group.image), group.problems});
  if (file.patches.empty())
    file.patches.push_back(
        {1, {}, {{1, "no patch in the file: none of its " + std::to_string(bytes.size()) + " bytes opens one"}}});
  return file;
}

}  // namespace

std::string RowName(const FileEntry& file, const PatchEntry& patch) {
  return file.bank ? file.relative + "@" + std::to_string(patch.number) : file.relative;
}

std::uint64_t ContentHash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

FileEntry ScanFile(const std::string& folder, const std::string& relative, const device::PatchCheck& check) {
  const std::string normal = Normal(folder);
  std::string path = normal.back() == '/' ? normal + relative : normal + "/" + relative;
  struct stat st {};
  const std::vector<std::uint8_t> bytes = ReadFile(path, st);
  return Entry(normal, std::move(path), st, bytes, check);
}

ScanResult Scan(const std::vector<std::string>& folders, const ScanCache& cache, const ScanOptions& options) {
  ScanResult result;
  std::vector<std::string> normal;
  std::vector<Found> found;
  for (const std::string& given : folders) {
    normal.push_back(Normal(given));
    int error = 0;
    Walk(normal.back(), normal.size() - 1, found, error, true);
    if (error) result.failures.push_back({normal.back(), FileErrorText(FileErrorCode(error, normal.back()))});
  }
  // A file under two of the folders (one inside the other) is listed once, under the first.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
  found.erase(std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path == b.path; }),
              found.end());

  // Without a check of its own, a scan words problems as corvan-patch check does.
  const device::PatchCheck check =
      options.check ? options.check : [](const PatchImage& image) { return device::CheckPatch(image, kPatchSize); };
  result.files.reserve(found.size());
  for (Found& each : found) {
    if (options.stop && options.stop->load()) {
      result.stopped = true;
      break;
    }
    const std::string& folder = normal[each.folder];
    try {
      const auto cached = cache.find(each.path);
      if (cached != cache.end() && cached->second.size == static_cast<std::int64_t>(each.st.st_size) &&
          cached->second.mtimeNs == TimeNs(each.st)) {
        FileEntry& file = result.files.emplace_back(cached->second);
        file.folder = folder;
        file.relative = each.path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
      } else {
        struct stat st {};
        const std::vector<std::uint8_t> bytes = ReadFile(each.path, st);
        result.files.push_back(Entry(folder, std::move(each.path), st, bytes, check));
        ++result.read;
      }
    } catch (const EInOutError& e) {
      result.failures.push_back({each.path, e.what()});
    } catch (const device::BankError& e) {
      result.failures.push_back({each.path, e.what()});
    }
    if (options.progress) options.progress(result.files.size() + result.failures.size());
  }
  return result;
}

}  // namespace corvan::library
