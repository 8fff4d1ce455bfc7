#include "app/RecentFiles.h"

#include <algorithm>
#include <utility>

#include "midi/Settings.h"

namespace corvan {

RecentFiles::RecentFiles(std::string settingsPath)
    : settingsPath_(std::move(settingsPath)), paths_(ReadRecentFiles(settingsPath_)) {}

void RecentFiles::Add(const std::string& systemPath) {
  if (!FitsRecentFiles(systemPath)) return;
  std::erase(paths_, systemPath);
  paths_.insert(paths_.begin(), systemPath);
  if (paths_.size() > kRecentFileCount) paths_.resize(kRecentFileCount);
  Store();
}

void RecentFiles::Remove(const std::string& systemPath) {
  if (std::erase(paths_, systemPath) == 0) return;
  Store();
}

void RecentFiles::Store() const { WriteRecentFiles(paths_, settingsPath_); }

}  // namespace corvan
