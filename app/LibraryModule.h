// The editor loads the patch library (its window, scans and database) from a module of its own
// at the library's first use, so that a start without the library maps none of its code. The
// module lies in the package's private folder, found from the editor's own place (the build
// tree has the same layout), never from the environment's search paths.
#pragma once

#include <stdexcept>
#include <string>

namespace corvan {

class ELibraryModule : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The module's file beside the program at programDir (bin/ gives lib/corvan-editor/...).
std::string LibraryModulePath(const std::string& programDir);

}  // namespace corvan
