#include "midi/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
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
  return {file.ReadString(kMidiSection, kMidiInKey), file.ReadString(kMidiSection, kMidiOutKey)};
}

bool ReadSimulatorEnabled(const std::string& path) {
  std::string value = IniFile(path).ReadString(kMidiSection, kSimulatorKey);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(value == "0" || value == "false" || value == "no" || value == "off");
}

void WriteMidiSettings(const MidiSettings& settings, const std::string& path) {
  IniFile file(path);
  file.WriteString(kMidiSection, kMidiInKey, settings.midiIn);
  file.WriteString(kMidiSection, kMidiOutKey, settings.midiOut);
  file.UpdateFile();
}

}  // namespace corvan
