/*
 * Puts the simulator behind the MIDI backend interface. Both device lists are the system backend's
 * with one entry appended, and opening that entry gives a connection that forwards each block to
 * the shared simulator.
 */
#include "app/SimulatorBackend.h"

#include <utility>

#include "midi/Settings.h"

namespace corvan {

namespace {

// Holds the simulator, so that it lives as long as a port is open on it.
class SimulatorConnection : public MidiOutputConnection {
 public:
  // Paired with the call in the destructor, so each connection reports one opening and one
  // closing.
  explicit SimulatorConnection(std::shared_ptr<Simulator> simulator) : simulator_(std::move(simulator)) {
    simulator_->ConnectionOpened();
  }
  ~SimulatorConnection() override { simulator_->ConnectionClosed(); }

  void Send(const std::uint8_t* data, std::uint16_t length) override { simulator_->Receive(data, length); }

 private:
  std::shared_ptr<Simulator> simulator_;
};

}  // namespace

SimulatorBackend::SimulatorBackend(std::shared_ptr<MidiBackend> system, std::shared_ptr<Simulator> simulator)
    : system_(std::move(system)), simulator_(std::move(simulator)) {}

std::vector<MidiDevice> SimulatorBackend::InputDevices() {
  std::vector<MidiDevice> devices = system_->InputDevices();
  devices.push_back(Device());
  return devices;
}

std::vector<MidiDevice> SimulatorBackend::OutputDevices() {
  std::vector<MidiDevice> devices = system_->OutputDevices();
  devices.push_back(Device());
  return devices;
}

// Matched by api number, not by name, so a system port of the same name still opens through the
// system.
std::unique_ptr<MidiOutputConnection> SimulatorBackend::OpenOutput(const MidiDevice& device) {
  if (IsSimulator(device)) return std::make_unique<SimulatorConnection>(simulator_);
  return system_->OpenOutput(device);
}

EditorMidi MakeEditorMidi(std::shared_ptr<MidiBackend> system, bool wanted, const std::string& settingsPath,
                          const std::string& decimalSeparator) {
  // wanted is tested first: when it is false the settings file is not read.
  if (!wanted || !ReadSimulatorEnabled(settingsPath)) return {std::move(system), nullptr};
  auto simulator = std::make_shared<Simulator>(decimalSeparator);
  // The backend gets a copy of the pointer; moving it would leave the second member null.
  return {std::make_shared<SimulatorBackend>(std::move(system), simulator), simulator};
}

}  // namespace corvan
