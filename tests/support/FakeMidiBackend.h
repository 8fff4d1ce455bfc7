// A device list of the test's own behind the backend seam: opens, closes and sends are logged,
// and a device can be made to refuse opening or sending.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "midi/MidiBackend.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/MidiSender.h"

namespace corvan::testing {

class FakeMidiBackend : public MidiBackend {
 public:
  FakeMidiBackend(std::vector<std::string> inputs, std::vector<std::string> outputs)
      : inputs_(std::move(inputs)), outputs_(std::move(outputs)) {}

  std::vector<MidiDevice> InputDevices() override { return Devices(inputs_); }
  std::vector<MidiDevice> OutputDevices() override { return Devices(outputs_); }

  std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice& device) override {
    log.push_back("open " + device.name);
    if (refused.count(device.name)) return nullptr;
    opened = device.name;
    return std::make_unique<Connection>(*this, device.name);
  }

  // Names whose open the system refuses.
  std::set<std::string> refused;
  // When set, every send raises with this text.
  std::optional<std::string> sendFailure;

  std::vector<std::string> log;  // "open X", "close X"
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sent;
  std::string opened;  // the device of the open connection, empty when none
  // The pause each connection was given, in order: device and milliseconds.
  std::vector<std::pair<std::string, int>> pauses;
  // What the open connection gives at its next count of lost messages; then it is taken.
  MidiOutputConnection::Undelivered lose;

 private:
  class Connection : public MidiOutputConnection {
   public:
    Connection(FakeMidiBackend& backend, std::string name) : backend_(backend), name_(std::move(name)) {}
    ~Connection() override {
      backend_.log.push_back("close " + name_);
      backend_.opened.clear();
    }
    void Send(const std::uint8_t* data, std::uint16_t length) override {
      if (backend_.sendFailure) throw EmidioutputError(*backend_.sendFailure);
      backend_.sent.emplace_back(name_, std::vector<std::uint8_t>(data, data + length));
    }
    void SetMessagePause(int milliseconds) override { backend_.pauses.emplace_back(name_, milliseconds); }
    Undelivered TakeUndelivered() override { return std::exchange(backend_.lose, {}); }

   private:
    FakeMidiBackend& backend_;
    std::string name_;
  };

  static std::vector<MidiDevice> Devices(const std::vector<std::string>& names) {
    std::vector<MidiDevice> devices;
    for (const std::string& name : names) devices.push_back({name, 0, name});
    return devices;
  }

  std::vector<std::string> inputs_;
  std::vector<std::string> outputs_;
};

// Both port components on one fake device list: by default one input device and the output
// "Corvan Out", as a player's set-up has them.
struct FakePorts {
  explicit FakePorts(std::vector<std::string> inputs = {"Keys In"}, std::vector<std::string> outputs = {"Corvan Out"})
      : backend(std::make_shared<FakeMidiBackend>(std::move(inputs), std::move(outputs))),
        input(backend),
        output(backend) {}
  std::shared_ptr<FakeMidiBackend> backend;
  TMidiInput input;
  TMidiOutput output;
};

}  // namespace corvan::testing
