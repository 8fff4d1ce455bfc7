#include "library/Scanner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "protocol/FileError.h"
#include "protocol/SafeFile.h"

namespace corvan::library {

namespace fs = std::filesystem;

namespace {

bool IsPatchFileName(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext.size() == 4 && ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 's' &&
         std::tolower(static_cast<unsigned char>(ext[2])) == 'y' &&
         std::tolower(static_cast<unsigned char>(ext[3])) == 'x';
}

std::string Normal(const std::string& folder) {
  std::string f = fs::path(folder).lexically_normal().string();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

FileEntry Entry(const std::string& folder, const std::string& relative, const struct stat& st,
                const std::vector<std::uint8_t>& bytes, const device::PatchCheck& check) {
  FileEntry file;
  file.folder = folder;
  file.relative = relative;
  file.path = folder + "/" + relative;
  file.size = static_cast<std::int64_t>(bytes.size());
  file.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  file.hash = ContentHash(bytes);
  const device::Bank bank = device::SplitBank(bytes, check);
  file.bank = bank.groups.size() > 1;
  for (const device::BankGroup& group : bank.groups)
    file.patches.push_back({group.number, Summarize(group.image), group.problems});
  if (file.patches.empty())
    file.patches.push_back(
        {1, {}, {{1, "no patch in the file: none of its " + std::to_string(bytes.size()) + " bytes opens one"}}});
  return file;
}

FileEntry ReadEntry(const std::string& folder, const std::string& relative, const device::PatchCheck& check) {
  const std::string path = folder + "/" + relative;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) RaiseFileError(errno, path);
  const std::vector<std::uint8_t> bytes = ReadRegularFile(path, device::kMaxBankBytes + 1);
  if (bytes.size() > device::kMaxBankBytes) throw device::BankError("is too large for a bank (more than 16 MiB)");
  return Entry(folder, relative, st, bytes, check);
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
  return ReadEntry(Normal(folder), relative, check);
}

ScanResult Scan(const std::vector<std::string>& folders, const ScanCache& cache, const ScanOptions& options) {
  ScanResult result;
  std::unordered_set<std::string> seen;
  std::vector<std::pair<std::string, std::string>> found;  // folder, relative
  for (const std::string& given : folders) {
    const std::string folder = Normal(given);
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      result.failures.push_back({folder, FileErrorText(FileErrorCode(ec.value(), folder))});
      continue;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (!IsPatchFileName(it->path())) continue;
      std::error_code kind;
      if (!it->is_regular_file(kind)) continue;  // a folder named x.syx, a pipe, a device, a socket
      const std::string path = it->path().lexically_normal().string();
      if (!seen.insert(path).second) continue;
      found.emplace_back(folder, fs::path(path).lexically_relative(folder).string());
    }
    if (ec) result.failures.push_back({folder, FileErrorText(FileErrorCode(ec.value(), folder))});
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first + "/" + a.second < b.first + "/" + b.second; });

  for (const auto& [folder, relative] : found) {
    if (options.stop && options.stop->load()) {
      result.stopped = true;
      break;
    }
    std::string path = folder;
    path.append("/").append(relative);
    try {
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) RaiseFileError(errno, path);
      const auto cached = cache.find(path);
      const std::int64_t mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
      if (cached != cache.end() && cached->second.size == static_cast<std::int64_t>(st.st_size) &&
          cached->second.mtimeNs == mtime) {
        FileEntry file = cached->second;
        file.folder = folder;
        file.relative = relative;
        result.files.push_back(std::move(file));
      } else {
        const std::vector<std::uint8_t> bytes = ReadRegularFile(path, device::kMaxBankBytes + 1);
        if (bytes.size() > device::kMaxBankBytes) throw device::BankError("is too large for a bank (more than 16 MiB)");
        result.files.push_back(Entry(folder, relative, st, bytes, options.check));
        ++result.read;
      }
    } catch (const EInOutError& e) {
      result.failures.push_back({path, e.what()});
    } catch (const device::BankError& e) {
      result.failures.push_back({path, e.what()});
    }
    if (options.progress) options.progress(result.files.size() + result.failures.size());
  }
  return result;
}

}  // namespace corvan::library
