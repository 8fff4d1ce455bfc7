/*
 * Turns the text of one ini file into typed settings and back. Each reader builds its own IniFile
 * from the path and replaces text it cannot use with a default or with nothing. Each writer loads
 * the file too, changes just its own keys and calls UpdateFile last, so several keys reach the
 * disk together. The small parsers in the unnamed namespaces fix the text forms that both
 * directions must agree on.
 */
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

// HOME wins when set and not empty, then the user's entry in the password database; the current
// folder is the last resort.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // getpwuid_r stores the strings that entry points to in this buffer, so it must live until
  // pw_dir has been copied into the result.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 alone is no match: for a user without an entry the call succeeds and leaves
  // found null.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return ".";
}

}  // namespace

std::string SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty variable has its terminator at index 0, so this one test turns it down along with
  // relative paths.
  const std::string folder = config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
  return folder + "/" + kSettingsFileName;
}

namespace {

// "0", "false", "no" or "off", in any case.
bool SaysOff(std::string value) {
  // tolower is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast.
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "0" || value == "false" || value == "no" || value == "off";
}

}  // namespace

MidiSettings ReadMidiSettings(const std::string& path) {
  const IniFile file(path);
  MidiSettings settings{file.ReadString(kMidiSection, kMidiInKey), file.ReadString(kMidiSection, kMidiOutKey), {}};
  // A key with no value is as good as none.
  if (const std::string pause = file.ReadString(kMidiSection, kMessagePauseKey); !pause.empty()) {
    // Wider than int, so that 3000000000 still parses and is then clamped to 100.
    long long value = 0;
    const auto [end, error] = std::from_chars(pause.data(), pause.data() + pause.size(), value);
    // Too large even for long long, where from_chars leaves value unchanged: the sign picks the
    // nearer end.
    if (error == std::errc::result_out_of_range)
      value = pause.front() == '-' ? 0 : kMaxMessagePause;
    else if (error != std::errc() || end != pause.data() + pause.size())
      value = 0;
    // 250 becomes 100 and -5 becomes 0; "12ms" is already 0, as parsing stopped before its end.
    settings.messagePause = static_cast<int>(std::clamp<long long>(value, 0, kMaxMessagePause));
  }
  if (const std::string resend = file.ReadString(kMidiSection, kSendAgainAfterXrunKey); !resend.empty())
    settings.sendAgainAfterXrun = !SaysOff(resend);
  return settings;
}

bool ReadSimulatorEnabled(const std::string& path) {
  return !SaysOff(IniFile(path).ReadString(kMidiSection, kSimulatorKey));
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
  // An unset pause leaves a stored one as it is; the key is not deleted.
  if (settings.messagePause)
    file.WriteString(kMidiSection, kMessagePauseKey,
                     std::to_string(std::clamp(*settings.messagePause, 0, kMaxMessagePause)));
  file.UpdateFile();
}

namespace {

// The text must be one int from end to end: "120" gives 120, while "", "12x", "+5" and " 5" give
// nothing, as from_chars takes no plus sign and skips no spaces.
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

// The whole numbers of a key's value, or nothing where a word is none.
std::optional<std::vector<int>> Numbers(const std::string& text) {
  // Empty text gives an empty list, not nothing, so callers check the size where it matters.
  std::istringstream words(text);
  std::vector<int> numbers;
  for (std::string word; words >> word;) {
    const std::optional<int> n = WholeNumber(word);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  return numbers;
}

std::optional<WindowPlace> PlaceOf(const std::string& text) {
  const std::optional<std::vector<int>> numbers = Numbers(text);
  // The size is tested before the indexing. Left and top may be negative: "-50 20 800 600" is a
  // place, "10 10 0 600" is not.
  if (!numbers || numbers->size() != 4 || (*numbers)[2] < 1 || (*numbers)[3] < 1) return std::nullopt;
  return WindowPlace{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
}

// Must keep the order and the spaces that PlaceOf reads.
std::string PlaceText(const WindowPlace& place) {
  return std::to_string(place.left) + " " + std::to_string(place.top) + " " + std::to_string(place.width) + " " +
         std::to_string(place.height);
}

}  // namespace

std::optional<int> ReadZoom(const std::string& path) {
  return WholeNumber(IniFile(path).ReadString(kWindowSection, kZoomKey));
}

void WriteZoom(int percent, const std::string& path) { WriteWindowKey(kZoomKey, std::to_string(percent), path); }

std::optional<WindowPlace> ReadMonitorPlace(const std::string& path) {
  return PlaceOf(IniFile(path).ReadString(kWindowSection, kMonitorPlaceKey));
}

void WriteMonitorPlace(const WindowPlace& place, const std::string& path) {
  WriteWindowKey(kMonitorPlaceKey, PlaceText(place), path);
}

LibraryWindowSettings ReadLibraryWindow(const std::string& path) {
  const IniFile file(path);
  LibraryWindowSettings settings;
  settings.open = file.ReadString(kWindowSection, kLibraryOpenKey) == "1";
  settings.place = PlaceOf(file.ReadString(kWindowSection, kLibraryPlaceKey));
  // "2 1" means column 2, descending; "2 5" or "-1 0" leaves both fields at their defaults.
  if (const auto sort = Numbers(file.ReadString(kWindowSection, kLibrarySortKey));
      sort && sort->size() == 2 && (*sort)[0] >= 0 && ((*sort)[1] == 0 || (*sort)[1] == 1)) {
    settings.sortColumn = (*sort)[0];
    settings.descending = (*sort)[1] == 1;
  }
  // One width below 1 drops the whole list; an empty list passes and leaves the widths empty.
  if (const auto widths = Numbers(file.ReadString(kWindowSection, kLibraryColumnsKey));
      widths && std::all_of(widths->begin(), widths->end(), [](int w) { return w >= 1; }))
    settings.columnWidths = *widths;
  // Empty pieces are skipped, so "Pre-Amp,,Delay" gives two names.
  std::stringstream keep(file.ReadString(kWindowSection, kLibraryKeepKey));
  for (std::string name; std::getline(keep, name, ',');)
    if (!name.empty()) settings.keep.push_back(name);
  return settings;
}

// A value that is unset or empty deletes its key, so the next read does not bring back an earlier
// one.
void WriteLibraryWindow(const LibraryWindowSettings& settings, const std::string& path) {
  IniFile file(path);
  file.WriteString(kWindowSection, kLibraryOpenKey, settings.open ? "1" : "0");
  if (settings.place)
    file.WriteString(kWindowSection, kLibraryPlaceKey, PlaceText(*settings.place));
  else
    file.DeleteKey(kWindowSection, kLibraryPlaceKey);
  if (settings.sortColumn)
    file.WriteString(kWindowSection, kLibrarySortKey,
                     std::to_string(*settings.sortColumn) + (settings.descending ? " 1" : " 0"));
  else
    file.DeleteKey(kWindowSection, kLibrarySortKey);
  std::string widths;
  // Widths 80 and 120 become "80 120"; the text is still empty at the first width, which therefore
  // gets no space before it.
  for (int w : settings.columnWidths) widths += (widths.empty() ? "" : " ") + std::to_string(w);
  if (widths.empty())
    file.DeleteKey(kWindowSection, kLibraryColumnsKey);
  else
    file.WriteString(kWindowSection, kLibraryColumnsKey, widths);
  std::string keep;
  for (const std::string& name : settings.keep) keep += (keep.empty() ? "" : ",") + name;
  if (keep.empty())
    file.DeleteKey(kWindowSection, kLibraryKeepKey);
  else
    file.WriteString(kWindowSection, kLibraryKeepKey, keep);
  file.UpdateFile();
}

}  // namespace corvan
