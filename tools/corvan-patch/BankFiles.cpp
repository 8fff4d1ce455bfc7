/*
 * Turns a patch named as FILE or FILE@N into its image and, for a bank, the place it came from,
 * and later puts an image back at that place. An unnumbered file is first read through LoadPatch,
 * and read again as a bank when it is longer than one patch. The place found travels in NamedPatch
 * and PatchTarget to WritePatchTo; a target without a place means that the whole file is written.
 */
#include "tools/corvan-patch/BankFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"

namespace corvan::patchtool {

namespace {

constexpr std::size_t kPatchBytes = kPatchSize;

// A read of the bank file, its failures said in words as every file of the tool's.
template <class Read>
auto Reading(const std::string& path, Read read) {
  if (path.empty()) throw ToolError("an empty file name is no file (give the name of a patch file)");
  // Only EInOutError is put into words here; a ToolError or BankError raised by read passes
  // through unchanged.
  try {
    return read();
  } catch (const EInOutError& e) {
    throw ToolError(path + ": " + FileProblem(path, e.ErrorCode()));
  }
}

LoadedPatch FromGroup(const device::BankGroup& group) { return {group.image, kPatchBytes}; }

NamedPatch FromBank(const device::PatchAddress& address) {
  const device::BankGroup group =
      Reading(address.path, [&] { return device::ReadBankPatch(address, device::CheckBankPatch); });
  return {address, FromGroup(group), device::PlaceOf(group)};
}

// The one patch a longer file holds, where a command would write into it without a number;
// a bank of more is refused: nothing ever cuts a bank.
int SoleGroup(const std::string& path, const device::Bank& bank) {
  // Broken groups count too: one whole patch beside a broken one makes two groups and is refused.
  const std::size_t groups = bank.groups.size();
  if (groups > 1)
    throw ToolError(path + ": holds " + std::to_string(groups) + " patches; name the one to write as " + path + "@N (" +
                    path + "@1 to " + path + "@" + std::to_string(groups) + ")");
  if (groups == 0 || !bank.groups[0].whole)
    throw ToolError(path + ": is " + std::to_string(bank.size) + " bytes long, more than one patch (" +
                    std::to_string(kPatchSize) + "), and holds no whole patch to write into");
  return 1;
}

}  // namespace

std::string SplitFileName(int number, std::size_t count, const std::string& name) {
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  std::string text = std::to_string(number);
  // Of 120 groups, number 7 becomes "007"; of 5 groups, "07". The test before the subtraction
  // keeps the unsigned difference from wrapping round when the number is already wide enough.
  text.insert(0, width > text.size() ? width - text.size() : 0, '0');
  const std::size_t first = name.find_first_not_of(' ');
  if (first != std::string::npos) {
    text += ' ';
    for (const char c : name.substr(first, name.find_last_not_of(' ') - first + 1)) {
      // Where char is signed, a byte from 0x80 up is negative and would pass for a control without
      // this cast.
      const auto u = static_cast<unsigned char>(c);
      const bool unfit = u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
      text += unfit ? '_' : c;
    }
  }
  return text + "." + kPatchFileExtension;
}

device::Bank LoadBank(const std::string& path) {
  return Reading(path, [&] { return device::ReadBank(path, device::CheckBankPatch); });
}

NamedPatch LoadNamed(const std::string& argument) {
  const device::PatchAddress address = device::ParsePatchAddress(argument);
  if (address.number) return FromBank(address);
  LoadedPatch patch = LoadPatch(address.path);
  if (patch.length <= kPatchBytes) return {address, patch, std::nullopt};
  const device::Bank bank = LoadBank(address.path);
  // The number of the group found goes into the address, so Name() says FILE@N although the
  // argument was FILE.
  if (const device::BankGroup* first = bank.FirstWhole())
    return {{address.path, first->number}, FromGroup(*first), device::PlaceOf(*first)};
  return {address, patch, std::nullopt};
}

NamedPatch LoadNamedForWriting(const std::string& argument) {
  device::PatchAddress address = device::ParsePatchAddress(argument);
  if (address.number) return FromBank(address);
  LoadedPatch patch = LoadPatch(address.path);
  if (patch.length <= kPatchBytes) return {address, patch, std::nullopt};
  // SoleGroup returns 1 or throws. With that number set, the file is read as FILE@1 is, so its
  // place is recorded and a write keeps the bytes around the group.
  address.number = SoleGroup(address.path, LoadBank(address.path));
  return FromBank(address);
}

PatchTarget TargetOf(const NamedPatch& named) { return {named.address.path, named.place, named.Name()}; }

PatchTarget TargetNamed(const std::string& argument) {
  device::PatchAddress address = device::ParsePatchAddress(argument);
  if (address.number) return TargetOf(FromBank(address));
  struct stat st {};
  // A missing file, one that is not regular or one no longer than a patch becomes a whole-file
  // target, without being read as a bank. A failed stat ends here too, which leaves any error to
  // the write.
  if (address.path.empty() || ::stat(address.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size <= static_cast<off_t>(kPatchBytes))
    return {address.path, std::nullopt, address.path};
  address.number = SoleGroup(address.path, LoadBank(address.path));
  return TargetOf(FromBank(address));
}

void WritePatchTo(const PatchTarget& target, const PatchImage& image) {
  if (!target.place) {
    WritePatchOutput(target.path, image);
    return;
  }
  // The bank as it is now: another program may have changed it since the patch was read.
  const std::vector<std::uint8_t> bank =
      Reading(target.path, [&] { return ReadRegularFile(target.path, device::kMaxBankBytes + 1); });
  std::vector<std::uint8_t> bytes;
  // The complete new bank is built in memory first, so a refusal comes before WriteOutput and the
  // file has not been touched.
  try {
    bytes = device::WritePatchIntoBank(bank, *target.place, image, device::CheckBankPatch);
  } catch (const device::BankError& e) {
    throw ToolError(target.name + ": " + e.what() + "; the file is left as it was");
  }
  WriteOutput(target.path, bytes);
}

}  // namespace corvan::patchtool
