#include "midi/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "midi/IniFile.h"

namespace corvan {

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return ".";
}

}  // namespace

std::string SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
  return folder + "/" + kSettingsFileName;
}

MidiSettings ReadMidiSettings(const std::string& path) {
  const IniFile file(path);
  MidiSettings settings{file.ReadString(kMidiSection, kMidiInKey), file.ReadString(kMidiSection, kMidiOutKey), {}};
  // A key with no value is as good as none.
  if (const std::string pause = file.ReadString(kMidiSection, kMessagePauseKey); !pause.empty()) {
    long long value = 0;
    const auto [end, error] = std::from_chars(pause.data(), pause.data() + pause.size(), value);
    if (error == std::errc::result_out_of_range)
      value = pause.front() == '-' ? 0 : kMaxMessagePause;
    else if (error != std::errc() || end != pause.data() + pause.size())
      value = 0;
    settings.messagePause = static_cast<int>(std::clamp<long long>(value, 0, kMaxMessagePause));
  }
  return settings;
}

bool ReadSimulatorEnabled(const std::string& path) {
  std::string value = IniFile(path).ReadString(kMidiSection, kSimulatorKey);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(value == "0" || value == "false" || value == "no" || value == "off");
}

namespace {
constexpr const char* kShowDifferencesKey = "ShowDifferences";
}  // namespace

bool ReadShowDifferences(const std::string& path) {
  return IniFile(path).ReadString(kWindowSection, kShowDifferencesKey) == "1";
}

void WriteShowDifferences(bool shown, const std::string& path) {
  IniFile file(path);
  file.WriteString(kWindowSection, kShowDifferencesKey, shown ? "1" : "0");
  file.UpdateFile();
}

void WriteMidiSettings(const MidiSettings& settings, const std::string& path) {
  IniFile file(path);
  file.WriteString(kMidiSection, kMidiInKey, settings.midiIn);
  file.WriteString(kMidiSection, kMidiOutKey, settings.midiOut);
  if (settings.messagePause)
    file.WriteString(kMidiSection, kMessagePauseKey,
                     std::to_string(std::clamp(*settings.messagePause, 0, kMaxMessagePause)));
  file.UpdateFile();
}

namespace {

std::string RecentKey(std::size_t index) { return kRecentFileKey + std::to_string(index + 1); }

}  // namespace

bool FitsRecentFiles(const std::string& systemPath) {
  if (systemPath.empty()) return false;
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
    file.WriteString(kRecentSection, RecentKey(written++), entry);
  }
  for (std::size_t i = written; i < kRecentFileCount; ++i) file.DeleteKey(kRecentSection, RecentKey(i));
  file.UpdateFile();
}

namespace {

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void WriteWindowKey(std::string_view key, const std::string& value, const std::string& path) {
  IniFile file(path);
  file.WriteString(kWindowSection, key, value);
  file.UpdateFile();
}

}  // namespace

std::optional<int> ReadZoom(const std::string& path) {
  return WholeNumber(IniFile(path).ReadString(kWindowSection, kZoomKey));
}

void WriteZoom(int percent, const std::string& path) { WriteWindowKey(kZoomKey, std::to_string(percent), path); }

std::optional<WindowPlace> ReadMonitorPlace(const std::string& path) {
  std::istringstream words(IniFile(path).ReadString(kWindowSection, kMonitorPlaceKey));
  std::vector<int> numbers;
  for (std::string word; words >> word;) {
    const std::optional<int> n = WholeNumber(word);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  if (numbers.size() != 4 || numbers[2] < 1 || numbers[3] < 1) return std::nullopt;
  return WindowPlace{numbers[0], numbers[1], numbers[2], numbers[3]};
}

void WriteMonitorPlace(const WindowPlace& place, const std::string& path) {
  WriteWindowKey(kMonitorPlaceKey,
                 std::to_string(place.left) + " " + std::to_string(place.top) + " " + std::to_string(place.width) +
                     " " + std::to_string(place.height),
                 path);
}

}  // namespace corvan
