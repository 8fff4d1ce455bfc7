// Bank files: many patches one after another in one file. A bank is split into numbered
// groups, each the three messages of a patch file, and the bytes between them that are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/PatchCheck.h"
#include "protocol/PatchImage.h"

namespace corvan::device {

// The largest file read as a bank, the bound of the JSON file that corvan-patch imports: a
// bank of 16 MiB holds some 40,000 patches.
inline constexpr std::size_t kMaxBankBytes = std::size_t{16} << 20;

// One thing wrong with a group, at a byte of the file counted from 1 (as check counts a patch
// file's bytes), worded as check words it.
struct BankProblem {
  std::size_t byte;
  std::string text;

  bool operator==(const BankProblem&) const = default;
};

// The check of one patch (CheckPatch of device/PatchCheck.h, or a stand-in): the splitter
// finds the faults that make a group no whole patch on its own (its frame, the messages'
// headers and address fields, entries above 15); the check adds, for each such group, what a
// correct patch file must be besides (checksums, the algorithm field, the name), and a group
// it finds malformed is no whole patch either.
using PatchCheck = std::function<std::vector<PatchProblem>(const PatchImage& patch)>;

// The check of a correct patch file (CheckPatch of its 423 bytes): what a group must be besides
// whole, the check that bank readers split with.
std::vector<PatchProblem> CheckBankPatch(const PatchImage& patch);

struct BankGroup {
  int number = 0;          // from 1, in file order; a broken group keeps its number
  std::size_t offset = 0;  // of its first byte, from 0
  std::size_t length = 0;  // kPatchSize for a whole patch
  bool whole = false;      // three messages framed, headed and addressed as a patch file's, each entry a nibble
  PatchImage image;        // its bytes as a patch file reads them: a short group filled up with 26
  std::vector<BankProblem> problems;  // in byte order; none for a correct patch
};

// What lies between groups and is left out of every patch.
enum class SkipKind {
  StrayBytes,      // bytes outside any exclusive message
  OtherExclusive,  // an exclusive message that opens no patch (another device's, or a lone part)
};

struct BankSkip {
  SkipKind kind;
  std::size_t offset;  // of its first byte, from 0
  std::size_t length;
};

struct Bank {
  std::size_t size = 0;
  std::vector<BankGroup> groups;
  std::vector<BankSkip> skipped;  // in file order

  int WholeCount() const;
  // Group number (from 1), or nullptr where the bank has no such group.
  const BankGroup* Group(int number) const;
  // The first whole group, the patch that opening the file without a number takes; nullptr
  // where there is none.
  const BankGroup* FirstWhole() const;
};

// Input the splitter does not take: a file larger than kMaxBankBytes.
class BankError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits bytes into groups and skipped runs that together cover every byte once, in order.
// A group begins where a patch's first message begins (its header and address field), or
// where three exclusive messages of 255, 155 and 13 bytes stand one after another whatever
// their headers say; it ends after 423 bytes, or earlier where the file ends, a new exclusive
// message begins or one of its messages ends too soon. Linear in the size; reads nothing past
// it. Raises BankError for more than kMaxBankBytes.
Bank SplitBank(std::span<const std::uint8_t> bytes, const PatchCheck& check = {});

// Reads the regular file at path (as a patch file is read, never waiting on a pipe or device)
// and splits it. Raises EInOutError for the file and BankError for one that is too large.
Bank ReadBank(const std::string& path, const PatchCheck& check = {});

// Where a patch was read from in a bank: its group's number and the place the group held then.
// A later write goes into that place only while the group still holds it, so that a file
// changed meanwhile (a patch inserted before it, a group cut short) is never written over at
// the wrong bytes.
struct BankPlace {
  int number = 0;
  std::size_t offset = 0;
  std::size_t length = 0;

  bool operator==(const BankPlace&) const = default;
};

// The place of a group as it stands.
BankPlace PlaceOf(const BankGroup& group);

// The bank's bytes with patch written in place of group place.number: its 423 bytes take the
// group's, every other byte stays as it is, in order. The patch goes as it stands (a caller
// that edited it recomputes its checksums first: RecomputeChecksums of protocol/PatchFile.h).
// bytes are split again (with check, as SplitBank takes it) and the write is refused with a
// BankError, whose text says why in a phrase of its own ("patch 2 has moved since it was
// read (...)"), when they hold no group of that number, when that
// group is not a whole patch, or when it no longer has place's offset and length. Raises
// BankError, too, for bytes larger than kMaxBankBytes.
std::vector<std::uint8_t> WritePatchIntoBank(std::span<const std::uint8_t> bytes, const BankPlace& place,
                                             const PatchImage& patch, const PatchCheck& check = {});

// A bank of patches one after another, in the given order, each as its 423 bytes stand: what
// a set list exported as one file, or corvan-patch join, writes. No bytes between them.
std::vector<std::uint8_t> JoinPatches(std::span<const PatchImage> patches);

// A file named where a patch is meant: FILE, or FILE@N for patch N of a bank.
struct PatchAddress {
  std::string path;
  int number = 0;  // from 1; 0 where no @N was given

  // "bank.syx@3", or the path alone.
  std::string Text() const;
};

// Reads "bank.syx@3" as patch 3 of bank.syx. The @N is taken from the end only where the whole
// argument is no existing file (a file may have "@" in its name); N is a whole number from 1.
// "bank.syx@0", and "bank.syx@x" where bank.syx exists, raise BankError (its text begins with
// the argument); an argument that is neither is the path itself, for the reader to find missing.
PatchAddress ParsePatchAddress(const std::string& argument);

// "patch 3 is not a whole patch (byte 900: the file ends after ...)": a broken group, by its
// first problem.
std::string NotWholeText(const BankGroup& group);

// Group address.number of bank; raises BankError ("bank.syx@4: the file holds 3 patches") where
// the bank has no such group.
const BankGroup& AddressedGroup(const Bank& bank, const PatchAddress& address);

// Group address.number of the bank file at address.path, when it is a whole patch (split with
// check, so that a group check finds malformed counts as broken). Raises BankError, its text
// beginning with address.Text(), where the file holds no such group ("holds 3 patches") or the
// group is broken (its first problem said); EInOutError for the file itself.
BankGroup ReadBankPatch(const PatchAddress& address, const PatchCheck& check = {});

// "3 stray bytes skipped", "another exclusive message (13 bytes) skipped".
std::string SkipText(const BankSkip& skip);

}  // namespace corvan::device
