// Patches named as FILE or FILE@N (patch N of a bank file), read for the commands of corvan-patch
// and written back into their place, every other byte of a bank unchanged. Nothing here ever
// cuts a bank to one patch.
#pragma once

#include <optional>
#include <string>

#include "device/Bank.h"
#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

// A patch as named, and the group of a bank it was read from.
struct NamedPatch {
  device::PatchAddress address;  // its number set where the patch is a bank's group
  LoadedPatch patch;
  std::optional<device::BankPlace> place;  // none: the file is the patch

  std::string Name() const { return address.Text(); }
};

// For the commands that only read. FILE@N: patch N of the bank, which must be a whole patch.
// FILE: as the editor's Open takes it: a file of at most 423 bytes is the patch (a short one
// filled up); a longer one gives its first whole patch, or its first 423 bytes where it holds
// none. Raises ToolError, device::BankError.
NamedPatch LoadNamed(const std::string& argument);

// For the commands that write the patch back (fix, set, merge): as LoadNamed, except that a file
// longer than one patch named without @N is taken only where it holds one group, a whole patch
// (with other bytes around it: as FILE@1); more groups are refused, naming the count.
NamedPatch LoadNamedForWriting(const std::string& argument);

// Where a write goes: a whole file, or a group's place in a bank.
struct PatchTarget {
  std::string path;
  std::optional<device::BankPlace> place;
  std::string name;  // as the user named it, for messages
};

// The file a patch was read from, in its place.
PatchTarget TargetOf(const NamedPatch& named);
// The file -o or merge names: OUT@N, a whole group of a bank; or OUT, where an existing file
// longer than one patch must hold exactly one group, a whole patch (written as OUT@1), and is
// refused otherwise, naming the count.
PatchTarget TargetNamed(const std::string& argument);

// The 423 bytes of image, as they stand, into target: a group's place in the bank as it is on
// disk now (refused where the group is gone, broken or moved since it was read), or the whole
// file; through the one safe write routine. Raises ToolError, device::BankError.
void WritePatchTo(const PatchTarget& target, const PatchImage& image);

// The file split writes patch number of a bank of count groups into: "03 Lead Crunch.syx", the
// number as wide as the count's (two digits at least), the name without its padding blanks, and
// the characters a file name cannot hold, here or on another desktop (/ \ : * ? " < > | and the
// controls), each replaced by "_".
std::string SplitFileName(int number, std::size_t count, const std::string& name);

// The bank file at path, split with the patch file check. Raises ToolError, device::BankError.
device::Bank LoadBank(const std::string& path);

}  // namespace corvan::patchtool
