// The recent files' section of the settings file, and the list kept in memory.
#include "app/RecentFiles.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "midi/IniFile.h"

namespace corvan {

namespace {

// Keys count from 1 while indexes count from 0, so index 0 gives File1 and index 7 gives File8.
std::string RecentKey(std::size_t index) { return kRecentFileKey + std::to_string(index + 1); }

}  // namespace

bool FitsRecentFiles(const std::string& systemPath) {
  if (systemPath.empty()) return false;
  // The explicit length 3 keeps the NUL in the searched set; without it the view would end before
  // it.
  if (systemPath.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
  constexpr std::string_view kBlanks = " \t\v\f";
  return kBlanks.find(systemPath.front()) == std::string_view::npos &&
         kBlanks.find(systemPath.back()) == std::string_view::npos;
}

std::vector<std::string> ReadRecentFiles(const std::string& path) {
  const IniFile file(path);
  std::vector<std::string> files;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    std::string entry = file.ReadString(kRecentSection, RecentKey(i));
    // A gap does not end the reading: File1 and File3 without File2 still give two entries. Of
    // equal entries the first, and so the latest, stays.
    if (entry.empty() || std::find(files.begin(), files.end(), entry) != files.end()) continue;
    files.push_back(std::move(entry));
  }
  return files;
}

void WriteRecentFiles(const std::vector<std::string>& files, const std::string& path) {
  IniFile file(path);
  std::size_t written = 0;
  for (const std::string& entry : files) {
    if (written == kRecentFileCount) break;
    if (!FitsRecentFiles(entry)) continue;
    // The number advances only for an entry that is written, so when the second of three does not
    // fit, the third becomes File2.
    file.WriteString(kRecentSection, RecentKey(written++), entry);
  }
  // Clears what a longer list left behind: after three entries, File4 to File8 go.
  for (std::size_t i = written; i < kRecentFileCount; ++i) file.DeleteKey(kRecentSection, RecentKey(i));
  file.UpdateFile();
}

// Reads through the member, since the argument has been moved from by then; settingsPath_ must
// stay declared before paths_.
RecentFiles::RecentFiles(std::string settingsPath)
    : settingsPath_(std::move(settingsPath)), paths_(ReadRecentFiles(settingsPath_)) {}

void RecentFiles::Add(const std::string& systemPath) {
  if (!FitsRecentFiles(systemPath)) return;
  std::erase(paths_, systemPath);
  paths_.insert(paths_.begin(), systemPath);
  // The list can be one over the limit here, and the oldest entry drops off the end.
  if (paths_.size() > kRecentFileCount) paths_.resize(kRecentFileCount);
  Store();
}

void RecentFiles::Remove(const std::string& systemPath) {
  if (std::erase(paths_, systemPath) == 0) return;
  Store();
}

void RecentFiles::Store() const { WriteRecentFiles(paths_, settingsPath_); }

}  // namespace corvan
