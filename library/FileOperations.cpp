/*
 * Carries out changes to patch files on disk, working from paths and patch numbers and reading the
 * file afresh on each call. Operations on a single patch share one path: check for a regular file,
 * read it within the size limit, split it into groups, then pick a whole one by number. Rename and
 * move instead treat the file as a unit and tell the store, if given, only once the file has its
 * new path. Failures leave as exceptions, except in the copying of several files, which gathers
 * file errors and refusals per file.
 */
#include "library/FileOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "device/Decode.h"
#include "device/Parameters.h"
#include "device/Parse.h"
#include "library/Store.h"
#include "protocol/FileError.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"

namespace corvan::library {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTooLarge = "is too large for a bank (more than 16 MiB)";

std::string FolderOf(const std::string& path) {
  // A bare name such as "a.syx" has no parent path, so the current folder stands in; the result is
  // never empty, which Joined relies on.
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The folder must not be empty, as its last character is read.
std::string Joined(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool EndsInSyx(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  // Taken as unsigned char because tolower is undefined for negative values, which bytes of UTF-8
  // names can be.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".syx";
}

// Only a regular file (or a link to one) is renamed, moved, read or written.
void RequireRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so the kind tested is that of the file a link leads to.
  if (::stat(path.c_str(), &st) != 0) RaiseFileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw EInOutError(file_error::kAccessDenied, path);
}

void RequireFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) RaiseFileError(errno, folder);
  if (!S_ISDIR(st.st_mode)) throw FileOperationError(folder + " is not a folder");
}

[[noreturn]] void RefuseTaken(const std::string& folder, const std::string& name) {
  throw FileOperationError(folder + " already holds a file named " + Quoted(name) + "; no file is ever replaced");
}

std::vector<std::uint8_t> ReadBankBytes(const std::string& path) {
  // One byte past the limit is asked for, so that a file over it can be told from one that just
  // fits.
  std::vector<std::uint8_t> bytes = ReadRegularFile(path, device::kMaxBankBytes + 1);
  if (bytes.size() > device::kMaxBankBytes) throw FileOperationError(NameOf(path) + " " + kTooLarge);
  return bytes;
}

// The reference points into bank, which must outlive it. Messages name the row: plain "x.syx" for
// patch 1 of a one-patch file, otherwise "x.syx@3".
const device::BankGroup& WholeGroup(const device::Bank& bank, const std::string& path, int number) {
  const std::string row = NameOf(path) + (bank.groups.size() > 1 || number != 1 ? "@" + std::to_string(number) : "");
  const device::BankGroup* group = bank.Group(number);
  if (!group)
    throw FileOperationError(row + ": the file holds " + std::to_string(bank.groups.size()) +
                             (bank.groups.size() == 1 ? " patch" : " patches") + " now");
  if (!group->whole) {
    std::string why = row + ": patch " + std::to_string(number) + " is not a whole patch";
    if (!group->problems.empty())
      why += " (byte " + std::to_string(group->problems.front().byte) + ": " + group->problems.front().text + ")";
    throw FileOperationError(why);
  }
  return *group;
}

// The name as its 13 character codes, each one the name field can show.
std::array<std::uint8_t, 13> NameCodes(std::string_view name) {
  std::array<std::uint8_t, 13> codes{};
  try {
    codes = device::NameCodes(name);
  } catch (const device::ValueError& e) {
    throw FileOperationError(std::string("the patch name cannot be set: ") + e.what());
  }
  // Refuses 0x00 to 0x1F and 0x7F to 0x9F; 0xA0 and above pass.
  for (std::uint8_t code : codes)
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
      throw FileOperationError("the patch name cannot hold a control character (code " + std::to_string(code) + ")");
  return codes;
}

}  // namespace

std::string RenameFile(const std::string& path, const std::string& name, Store* store) {
  // A slash would lead out of the folder, and a zero byte would end the path early in system
  // calls. Names of only dots and spaces, "." and ".." among them, are refused before ".syx" could
  // hide them.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '.'; }))
    throw FileOperationError(Quoted(name) + " cannot be a file's name");
  const std::string newName = EndsInSyx(name) ? name : name + ".syx";
  const std::string folder = FolderOf(path);
  std::string target = Joined(folder, newName);
  // An unchanged name returns before the disk is touched, so it is not refused as taken by the
  // file itself.
  if (newName == NameOf(path)) return path;
  RequireRegularFile(path);
  if (!RenameNoReplace(path, target)) {
    if (errno == EEXIST) RefuseTaken(folder, newName);
    RaiseFileError(errno, target);
  }
  if (store) store->FollowFile(path, target);
  return target;
}

std::string MoveFile(const std::string& path, const std::string& folder, Store* store) {
  RequireFolder(folder);
  const std::string name = NameOf(path);
  std::string target = Joined(folder, name);
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so a link to the same folder counts as
  // the same. If the comparison fails, it gives false and the move goes on.
  if (fs::equivalent(FolderOf(path), folder, ec)) return path;
  RequireRegularFile(path);
  if (!RenameNoReplace(path, target)) {
    if (errno == EEXIST) RefuseTaken(folder, name);
    if (errno != EXDEV) RaiseFileError(errno, target);
    // Another file system: a safe copy first, the old file removed only once it is whole.
    if (!CreateFileSafely(target, ReadRegularFile(path))) RefuseTaken(folder, name);
    if (::unlink(path.c_str()) != 0) {
      // Kept because the second unlink may overwrite errno. The copy is removed so that a failed
      // move does not leave the file in both folders.
      const int err = errno;
      ::unlink(target.c_str());
      RaiseFileError(err, path);
    }
  }
  if (store) store->FollowFile(path, target);
  return target;
}

void SetPatchName(const std::string& path, int number, std::string_view name) {
  // The name is checked first, so a bad one is refused before the file is read.
  const std::array<std::uint8_t, 13> codes = NameCodes(name);
  RequireRegularFile(path);
  const std::vector<std::uint8_t> bytes = ReadBankBytes(path);
  const device::Bank bank = device::SplitBank(bytes, device::CheckBankPatch);
  const device::BankGroup& group = WholeGroup(bank, path, number);
  // A copy is edited; the bank and the bytes read stay as they were for the splice below.
  PatchImage image = group.image;
  for (int i = 0; i < 13; ++i)
    image.StoreParam(device::Row(device::NameCharacter(i)).address, codes[static_cast<std::size_t>(i)]);
  // Must follow the last stored character, or the checksums would cover the old name.
  RecomputeChecksums(image);
  try {
    WriteFileSafely(path, device::WritePatchIntoBank(bytes, device::PlaceOf(group), image, device::CheckBankPatch));
  } catch (const device::BankError& e) {
    throw FileOperationError(NameOf(path) + ": " + e.what());
  }
}

device::BankGroup ReadLibraryPatch(const std::string& path, int number) {
  RequireRegularFile(path);
  const std::vector<std::uint8_t> bytes = ReadBankBytes(path);
  const device::Bank bank = device::SplitBank(bytes, device::CheckBankPatch);
  // Returned by value, as the bank it lies in ends with this call.
  return WholeGroup(bank, path, number);
}

std::string DuplicatePatch(const std::string& path, int number) {
  RequireRegularFile(path);
  const std::vector<std::uint8_t> bytes = ReadBankBytes(path);
  const device::Bank bank = device::SplitBank(bytes, device::CheckBankPatch);
  const device::BankGroup& group = WholeGroup(bank, path, number);
  std::string base = fs::path(path).stem().string();
  // "Lead.syx" with one patch gives "Lead". Patch 3 of "Bank.syx" gives its own name or, when that
  // is blank, "Bank 3".
  if (bank.groups.size() > 1) {
    const std::string named = FileNamePart(device::NameText(device::MemoryFromImage(group.image)));
    base = named.empty() ? base + " " + std::to_string(number) : named;
  }
  const std::string folder = FolderOf(path);
  const std::vector<std::uint8_t> patch = group.image.Bytes();
  for (int n = 1; n < 1000; ++n) {
    std::string target = Joined(folder, base + " copy" + (n == 1 ? "" : " " + std::to_string(n)) + ".syx");
    // Creating the file is itself the test for a taken name; false moves on to the next number.
    // The 999 tries are " copy" and then " copy 2" to " copy 999".
    if (CreateFileSafely(target, patch)) return target;
  }
  throw FileOperationError(folder + " already holds " + Quoted(base + " copy.syx") + " and 998 more copies");
}

CopyResult CopyFilesIn(const std::vector<std::string>& files, const std::string& folder) {
  RequireFolder(folder);
  CopyResult result;
  for (const std::string& file : files) {
    const std::string name = NameOf(file);
    // The try stands inside the loop, so one refused file does not stop the rest. The messages
    // leave out the path, which the refused entry holds beside them.
    try {
      if (!EndsInSyx(name)) throw FileOperationError("is not a .syx file");
      RequireRegularFile(file);
      std::error_code ec;
      if (fs::equivalent(FolderOf(file), folder, ec)) throw FileOperationError("is in that folder already");
      const std::vector<std::uint8_t> bytes = ReadRegularFile(file, device::kMaxBankBytes + 1);
      if (bytes.size() > device::kMaxBankBytes) throw FileOperationError(kTooLarge);
      const std::string target = Joined(folder, name);
      // Of two given files with the same name, the first is copied and the second refused here.
      if (!CreateFileSafely(target, bytes))
        throw FileOperationError("the folder already holds a file of that name; no file is ever replaced");
      result.copied.push_back(target);
    } catch (const FileOperationError& e) {
      result.refused.push_back({file, e.what()});
    } catch (const EInOutError& e) {
      result.refused.push_back({file, e.what()});
    }
  }
  return result;
}

std::string TrashQuestion(const FileEntry& file) {
  if (!file.bank) return "Move " + Quoted(file.relative) + " to the trash?";
  return "Move the bank " + Quoted(file.relative) + " to the trash, with all " + std::to_string(file.patches.size()) +
         " of its patches?";
}

std::string FileNamePart(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  // Empty or all spaces; DuplicatePatch then falls back to the patch's number.
  if (first == std::string_view::npos) return {};
  const std::size_t last = name.find_last_not_of(' ');
  std::string part(name.substr(first, last - first + 1));
  for (char& c : part) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 characters stay whole. "  A/B " becomes "A_B".
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  if (part.front() == '.') part.front() = '_';  // no hidden file, no "." or ".."
  return part;
}

}  // namespace corvan::library
