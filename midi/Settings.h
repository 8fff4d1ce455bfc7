// Where the settings file lives and what the MIDI ports and the windows keep in it. (The recent
// files are app/RecentFiles.h's.)
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvan {

inline constexpr const char* kSettingsFileName = "CORVAN.INI";
inline constexpr const char* kMidiSection = "Midi";
inline constexpr const char* kMidiInKey = "MidiIn";
inline constexpr const char* kMidiOutKey = "MidiOut";
inline constexpr const char* kSimulatorKey = "Simulator";
// The windows' places and the zoom, kept across runs.
inline constexpr const char* kWindowSection = "Window";
inline constexpr const char* kZoomKey = "Zoom";
inline constexpr const char* kMonitorPlaceKey = "Monitor";
inline constexpr const char* kLibraryPlaceKey = "Library";
inline constexpr const char* kLibraryOpenKey = "LibraryOpen";
inline constexpr const char* kLibrarySortKey = "LibrarySort";
inline constexpr const char* kLibraryColumnsKey = "LibraryColumns";
inline constexpr const char* kLibraryKeepKey = "LibraryKeep";
// Milliseconds from the start of one message to the start of the next, 0 to 100.
inline constexpr const char* kMessagePauseKey = "MessagePause";
inline constexpr int kMaxMessagePause = 100;
// Whether the JACK output sends again what a period may have lost when the server reports an
// xrun (see JackOutput.h); "SendAgainAfterXrun=0" (or false, no, off) turns it off, for a
// synchronous server, whose xruns are periods late, not lost.
inline constexpr const char* kSendAgainAfterXrunKey = "SendAgainAfterXrun";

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
  // Read only: nothing in the editor writes it. Nothing where the file has no such key: the
  // output's own default, on.
  std::optional<bool> sendAgainAfterXrun = std::nullopt;
};

// A missing or unreadable file gives two empty names. A MessagePause that is no whole number
// reads as 0, one beyond 0 to 100 as the nearer end.
MidiSettings ReadMidiSettings(const std::string& path = SettingsPath());

// Whether the editor's own device is listed after the system's ports: "Simulator=0" (or
// false, no, off, in any case) leaves it out; absent or any other value keeps it. Read at
// start-up only; nothing in the editor writes it.
bool ReadSimulatorEnabled(const std::string& path = SettingsPath());

// Edit > Show Differences, kept across runs: "ShowDifferences=1" in [Window]; absent or any
// other value is off. The write raises EIniFileError as WriteMidiSettings does.
bool ReadShowDifferences(const std::string& path = SettingsPath());
void WriteShowDifferences(bool shown, const std::string& path = SettingsPath());

// Writes both names (and the pause, where set) in one safe replacement of the file, keeping
// everything else in it. Raises EIniFileError "Unable to write to CORVAN.INI"; then nothing
// is stored.
void WriteMidiSettings(const MidiSettings& settings, const std::string& path = SettingsPath());

// A window's place on the desktop: its frame's top left corner, its client area's size.
struct WindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowPlace&) const = default;
};

// The zoom in percent as last chosen, or nothing where none was (or it is no whole number).
std::optional<int> ReadZoom(const std::string& path = SettingsPath());
// Raises EIniFileError "Unable to write to CORVAN.INI"; then nothing is stored.
void WriteZoom(int percent, const std::string& path = SettingsPath());

// The device monitor's place ("Monitor=left top width height"), or nothing where none was kept
// or it does not read as four whole numbers with a size of at least 1 x 1.
std::optional<WindowPlace> ReadMonitorPlace(const std::string& path = SettingsPath());
void WriteMonitorPlace(const WindowPlace& place, const std::string& path = SettingsPath());

// The library window as last left: whether it was open at exit, its place, the column it is
// sorted by ("LibrarySort=column 0|1", 1 descending), the columns' widths and the blocks kept
// while auditioning ("LibraryKeep=Pre-Amp,Delay"), in [Window].
struct LibraryWindowSettings {
  bool open = false;
  std::optional<WindowPlace> place;
  std::optional<int> sortColumn;  // nothing until the user sorts
  bool descending = false;
  std::vector<int> columnWidths;  // empty until the user has the window; each at least 1
  std::vector<std::string> keep;  // block names as the device library names them; none kept: empty
  bool operator==(const LibraryWindowSettings&) const = default;
};
// A key that does not read as it should is taken as absent.
LibraryWindowSettings ReadLibraryWindow(const std::string& path = SettingsPath());
// All five keys in one safe replacement of the file. Raises EIniFileError as WriteZoom does.
void WriteLibraryWindow(const LibraryWindowSettings& settings, const std::string& path = SettingsPath());

}  // namespace corvan
