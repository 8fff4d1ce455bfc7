// Finding the patches under the library's folders: every .syx file (subfolders included), each
// split as a bank, one entry per patch with its summary and problems. Plain C++; safe to run
// on a worker thread (it keeps no state of its own).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/Bank.h"
#include "library/Summary.h"

namespace corvan::library {

// One patch of a file: the file's only patch, or group `number` of a bank.
struct PatchEntry {
  int number = 1;
  PatchSummary summary;
  std::vector<device::BankProblem> problems;  // as check words them, bytes counted within the file

  bool operator==(const PatchEntry&) const = default;
};

struct FileEntry {
  std::string path;      // folder + "/" + relative
  std::string folder;    // the library folder it was found under
  std::string relative;  // "sub/bank.syx"
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;         // the file's time, nanoseconds since the epoch
  std::uint64_t hash = 0;           // ContentHash of its bytes
  bool bank = false;                // more than one group: its rows are named "file@N"
  std::vector<PatchEntry> patches;  // never empty: a file without a patch gives one entry saying so

  bool operator==(const FileEntry&) const = default;
};

// "sub/lead.syx" for a file of one patch, "sub/bank.syx@3" for a bank's third.
std::string RowName(const FileEntry& file, const PatchEntry& patch);

// The hash that tells a moved file by its content (64 bits, word at a time; not meant against
// forgery). The cache keeps it: a change of it needs a migration that drops the cached rows.
std::uint64_t ContentHash(const std::vector<std::uint8_t>& bytes);

// What a file found unchanged (same size and time) is taken from instead of being read, by path.
using ScanCache = std::unordered_map<std::string, FileEntry>;

struct ScanOptions {
  device::PatchCheck check;                         // what a whole patch must be besides its frame
  std::function<void(std::size_t files)> progress;  // called with the count of files done so far
  const std::atomic<bool>* stop = nullptr;          // ends the scan early when it becomes true
};

struct ScanFailure {
  std::string path;
  std::string text;  // "File access denied", "is too large for a bank (more than 16 MiB)", ...
};

struct ScanResult {
  std::vector<FileEntry> files;  // ordered by path
  std::vector<ScanFailure> failures;
  std::size_t read = 0;  // files read; the others came from the cache
  bool stopped = false;
};

// Every .syx file (any case of the extension) that is a regular file, or a link to one, under
// the folders; links to folders are not followed (no loops). A file under two of the folders
// is listed once. A folder, pipe, device or socket is never opened.
ScanResult Scan(const std::vector<std::string>& folders, const ScanCache& cache = {}, const ScanOptions& options = {});

// The entry of one file, read now (for a watcher's single change). Raises EInOutError and
// device::BankError.
FileEntry ScanFile(const std::string& folder, const std::string& relative, const device::PatchCheck& check = {});

}  // namespace corvan::library
