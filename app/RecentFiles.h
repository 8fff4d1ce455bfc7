// File > Open Recent's list: the last patches opened or saved, the latest first, kept in the
// settings file's section of its own.
#pragma once

#include <string>
#include <vector>

namespace corvan {

class RecentFiles {
 public:
  // Reads the list from the settings file at settingsPath (none when it has none).
  explicit RecentFiles(std::string settingsPath);

  // The system's bytes of each path, the latest first; at most eight.
  const std::vector<std::string>& Paths() const { return paths_; }

  // Puts path first (moving it up when it is listed already) and writes the list. A path the
  // settings file cannot hold as it is (a line break in it) is not listed. Raises
  // EIniFileError when the file cannot be written; the list in memory is changed all the same.
  void Add(const std::string& systemPath);
  // Takes path off the list and writes it, when it was listed.
  void Remove(const std::string& systemPath);

 private:
  void Store() const;

  std::string settingsPath_;
  std::vector<std::string> paths_;
};

}  // namespace corvan
