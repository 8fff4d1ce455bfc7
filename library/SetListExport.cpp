/*
 * Copies a set list's patches out of the library in two steps: ReadItems loads all of them into
 * memory, then one of the two exports writes them, joined into one file or as a file each. The
 * export to files has a pass in between that works out the whole list of names and looks for each
 * in the folder, so that a clash found there stops it before the first write.
 */
#include "library/SetListExport.h"

#include <sys/stat.h>

#include <cerrno>

#include "device/Decode.h"
#include "device/Memory.h"
#include "library/FileOperations.h"
#include "protocol/FileError.h"
#include "protocol/SafeFile.h"

namespace corvan::library {

namespace {

// Every patch read before anything is written, so that a missing one writes nothing.
std::vector<PatchImage> ReadItems(const std::vector<PatchRef>& items) {
  if (items.empty()) throw FileOperationError("the set list is empty");
  std::vector<PatchImage> patches;
  patches.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    try {
      patches.push_back(ReadLibraryPatch(items[i].path, items[i].number).image);
    } catch (const std::runtime_error& e) {
      // Places count from 1, as in the file names: a failure at items[0] is reported as place 1.
      throw FileOperationError("place " + std::to_string(i + 1) + " of the set list: " + e.what());
    }
  }
  return patches;
}

std::string Numbered(std::size_t place, std::size_t count, const PatchImage& patch) {
  std::string number = std::to_string(place);
  // Place 3 of 12 gives "03", and of 120 "003". place must not exceed count, or the unsigned
  // subtraction below could wrap.
  const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
  number.insert(0, width - number.size(), '0');
  const std::string name = FileNamePart(device::NameText(device::MemoryFromImage(patch)));
  return name.empty() ? number + ".syx" : number + " " + name + ".syx";
}

}  // namespace

void ExportSetListAsBank(const std::vector<PatchRef>& items, const std::string& path) {
  const std::vector<PatchImage> patches = ReadItems(items);
  WriteFileSafely(path, device::JoinPatches(patches));
}

std::vector<std::string> ExportSetListAsFiles(const std::vector<PatchRef>& items, const std::string& folder) {
  const std::vector<PatchImage> patches = ReadItems(items);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) RaiseFileError(errno, folder);
  if (!S_ISDIR(st.st_mode)) throw FileOperationError(folder + " is not a folder");
  // stat fails on an empty path, so folder has a last character by now.
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < patches.size(); ++i) {
    paths.push_back(prefix + Numbered(i + 1, patches.size(), patches[i]));
    // lstat finds a link even where its target is gone, so such a name counts as taken.
    if (::lstat(paths.back().c_str(), &st) == 0)
      throw FileOperationError(folder + " already holds a file named \"" + paths.back().substr(prefix.size()) +
                               "\"; nothing was written");
  }
  for (std::size_t i = 0; i < patches.size(); ++i) {
    // Taken since the look above: what is written stays, and the rest is not written.
    if (!CreateFileSafely(paths[i], patches[i].Bytes()))
      throw FileOperationError(folder + " now holds a file named \"" + paths[i].substr(prefix.size()) + "\"; " +
                               std::to_string(i) + " of " + std::to_string(patches.size()) + " files were written");
  }
  return paths;
}

}  // namespace corvan::library
