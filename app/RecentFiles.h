// File > Open Recent's list: the last patches opened or saved, the latest first, kept in the
// settings file's section of its own ("[Recent]", File1 the latest to File8).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "midi/Settings.h"

namespace corvan {

inline constexpr const char* kRecentSection = "Recent";
inline constexpr const char* kRecentFileKey = "File";
inline constexpr std::size_t kRecentFileCount = 8;

// The recent patch files, the latest first, as the system's bytes; empty and repeated entries
// are left out, and no more than kRecentFileCount are read. A missing file gives none.
std::vector<std::string> ReadRecentFiles(const std::string& path = SettingsPath());

// Whether the settings file can hold path as it is: no line break or NUL, no blank at either
// end (the file drops those), not empty.
bool FitsRecentFiles(const std::string& systemPath);

// Writes the section [Recent] (the first kRecentFileCount of files, File1 first) in one safe
// replacement of the file, keeping everything else in it; keys beyond them are removed.
// Raises EIniFileError "Unable to write to CORVAN.INI".
void WriteRecentFiles(const std::vector<std::string>& files, const std::string& path = SettingsPath());

class RecentFiles {
 public:
  // Reads the list from the settings file at settingsPath (none when it has none).
  explicit RecentFiles(std::string settingsPath);

  // The system's bytes of each path, the latest first; at most kRecentFileCount.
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
