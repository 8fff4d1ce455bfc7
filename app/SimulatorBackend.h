// The system's MIDI devices with the editor's own device after them: "Corvan Simulator" ends
// both lists, so stored names and device 0 stay as they are where the system has ports, and it
// is device 0 where it has none.
#pragma once

#include <memory>
#include <string>

#include "app/Simulator.h"
#include "midi/MidiBackend.h"

namespace corvan {

inline constexpr const char* kSimulatorName = "Corvan Simulator";
// MidiDevice::api of the simulator, apart from every system API.
inline constexpr int kSimulatorApi = -100;

class SimulatorBackend : public MidiBackend {
 public:
  SimulatorBackend(std::shared_ptr<MidiBackend> system, std::shared_ptr<Simulator> simulator);

  std::vector<MidiDevice> InputDevices() override;
  std::vector<MidiDevice> OutputDevices() override;
  // The simulator's connection hands every block to it at once, in order, and never refuses
  // one; every other device is the system's.
  std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice& device) override;

  static MidiDevice Device() { return {kSimulatorName, kSimulatorApi, kSimulatorName}; }
  static bool IsSimulator(const MidiDevice& device) { return device.api == kSimulatorApi; }

 private:
  std::shared_ptr<MidiBackend> system_;
  std::shared_ptr<Simulator> simulator_;
};

// What the editor's ports are made on: the system's devices, with the simulator after them
// unless the command line (--no-simulator, wanted false) or "Simulator=0" in the settings file
// at settingsPath leaves it out; simulator is then null.
struct EditorMidi {
  std::shared_ptr<MidiBackend> backend;
  std::shared_ptr<Simulator> simulator;
};
EditorMidi MakeEditorMidi(std::shared_ptr<MidiBackend> system, bool wanted, const std::string& settingsPath,
                          const std::string& decimalSeparator);

}  // namespace corvan
