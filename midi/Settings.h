// Where the settings file lives and what the MIDI ports keep in it.
#pragma once

#include <string>

namespace corvan {

inline constexpr const char* kSettingsFileName = "CORVAN.INI";
inline constexpr const char* kMidiSection = "Midi";
inline constexpr const char* kMidiInKey = "MidiIn";
inline constexpr const char* kMidiOutKey = "MidiOut";
inline constexpr const char* kSimulatorKey = "Simulator";

// $XDG_CONFIG_HOME/CORVAN.INI, or ~/.config/CORVAN.INI when that variable is unset, empty or
// not an absolute path. The folder is made by the first write, not here.
std::string SettingsPath();

// Device names; an empty name stands for device 0.
struct MidiSettings {
  std::string midiIn;
  std::string midiOut;
};

// A missing or unreadable file gives two empty names.
MidiSettings ReadMidiSettings(const std::string& path = SettingsPath());

// Whether the editor's own device is listed after the system's ports: "Simulator=0" (or
// false, no, off, in any case) leaves it out; absent or any other value keeps it. Read at
// start-up only; nothing in the editor writes it.
bool ReadSimulatorEnabled(const std::string& path = SettingsPath());

// Writes both names in one safe replacement of the file, keeping everything else in it.
// Raises EIniFileError "Unable to write to CORVAN.INI"; then neither name is stored.
void WriteMidiSettings(const MidiSettings& settings, const std::string& path = SettingsPath());

}  // namespace corvan
