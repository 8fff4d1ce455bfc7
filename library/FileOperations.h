// What the library window does to the files behind its rows: rename, move, duplicate, copy in,
// set a patch's name, and the words of a confirmation before a file goes to the trash (the trash
// itself is the desktop's, reached through Qt). Every write goes through protocol/SafeFile.h;
// nothing ever replaces a file, and a folder, pipe, device or socket is never read or written.
// File failures raise EInOutError, refusals FileOperationError, each with a text for the user.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/Bank.h"
#include "library/Scanner.h"

namespace corvan::library {

class Store;

class FileOperationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives the file at path the name `name` in its own folder (".syx" added where the name does
// not end in it); a name that is taken is refused. Returns the new path. A bank is renamed
// whole. With a store, the file's tags, favourite marks and set-list places go with it.
std::string RenameFile(const std::string& path, const std::string& name, Store* store = nullptr);

// Moves the file at path into folder under its own name, refused where that name is taken
// there; across file systems it is copied safely and then removed. Returns the new path.
std::string MoveFile(const std::string& path, const std::string& folder, Store* store = nullptr);

// Writes name (UTF-8, at most 13 characters the window can show; filled with spaces) into patch
// number of the file at path, with fresh checksums; every other byte of the file stays.
void SetPatchName(const std::string& path, int number, std::string_view name);

// A new file beside the one at path holding patch number alone: "NAME copy.syx" ("NAME copy
// 2.syx" and on where that is taken), NAME being the file's name for a file of one patch, the
// patch's name for a patch of a bank. Returns its path.
std::string DuplicatePatch(const std::string& path, int number);

struct CopyResult {
  std::vector<std::string> copied;   // the new files' paths
  std::vector<ScanFailure> refused;  // each file not copied, with why
};

// Copies each of files into folder under its own name: dropped from the file manager. A file
// whose name is taken there, that is not a .syx file, or that is no regular file is refused and
// the others go on.
CopyResult CopyFilesIn(const std::vector<std::string>& files, const std::string& folder);

// What the confirmation before the trash asks: the file, and for a bank how many patches go
// with it.
std::string TrashQuestion(const FileEntry& file);

// Patch number of the file at path, read now; FileOperationError where the file holds no such
// group or it is no whole patch.
device::BankGroup ReadLibraryPatch(const std::string& path, int number);

// A patch name as part of a file name: its spaces trimmed, characters that a file name cannot
// hold on any desktop replaced by "_"; empty for a blank name.
std::string FileNamePart(std::string_view name);

}  // namespace corvan::library
