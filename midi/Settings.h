// Where the settings file lives and what the MIDI ports keep in it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace corvan {

inline constexpr const char* kSettingsFileName = "CORVAN.INI";
inline constexpr const char* kMidiSection = "Midi";
inline constexpr const char* kMidiInKey = "MidiIn";
inline constexpr const char* kMidiOutKey = "MidiOut";
inline constexpr const char* kRecentSection = "Recent";
// The keys of the recent files are File1 (the latest) to File8.
inline constexpr const char* kRecentFileKey = "File";
inline constexpr std::size_t kRecentFileCount = 8;
inline constexpr const char* kSimulatorKey = "Simulator";
// Milliseconds from the start of one message to the start of the next, 0 to 100.
inline constexpr const char* kMessagePauseKey = "MessagePause";
inline constexpr int kMaxMessagePause = 100;

// $XDG_CONFIG_HOME/CORVAN.INI, or ~/.config/CORVAN.INI when that variable is unset, empty or
// not an absolute path. The folder is made by the first write, not here.
std::string SettingsPath();

// Device names; an empty name stands for device 0.
struct MidiSettings {
  std::string midiIn;
  std::string midiOut;
  // Written only where set (the devices dialog's OK sets it); read as nothing where the file
  // has no such key, which means back to back, as 0 does.
  std::optional<int> messagePause = std::nullopt;
};

// A missing or unreadable file gives two empty names. A MessagePause that is no whole number
// reads as 0, one beyond 0 to 100 as the nearer end.
MidiSettings ReadMidiSettings(const std::string& path = SettingsPath());

// Whether the editor's own device is listed after the system's ports: "Simulator=0" (or
// false, no, off, in any case) leaves it out; absent or any other value keeps it. Read at
// start-up only; nothing in the editor writes it.
bool ReadSimulatorEnabled(const std::string& path = SettingsPath());

// Writes both names (and the pause, where set) in one safe replacement of the file, keeping
// everything else in it. Raises EIniFileError "Unable to write to CORVAN.INI"; then nothing
// is stored.
void WriteMidiSettings(const MidiSettings& settings, const std::string& path = SettingsPath());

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

}  // namespace corvan
