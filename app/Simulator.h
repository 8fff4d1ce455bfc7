// The editor's own Corvan: the simulated device the "Corvan Simulator" port sends to, with a
// bounded log of what it received, one readable line per message, for the device monitor.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "device/SimulatedDevice.h"

namespace corvan {

// The line the monitor shows for one received message: "Pre-Amp Volume = 50",
// "Reverb Type = HALL 1", "First patch block, addresses 0 to 243: 60 parameters",
// "rejected: checksum (got 12, want 34)".
std::string MonitorLine(const device::Received& received);

class Simulator {
 public:
  static constexpr std::size_t kLogLines = 1000;

  // decimalSeparator: the locale's, for the texts of the reverb time.
  explicit Simulator(std::string decimalSeparator = ".");
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Called after each message received and after the port to the device opens or closes. It
  // runs inside the editor's send, so it must not raise and must do no more than note that
  // the view is out of date.
  void SetChangeNotice(std::function<void()> notice) { notice_ = std::move(notice); }

  // The sending side, as the port's connection uses it.
  void Receive(const std::uint8_t* data, std::uint16_t length);
  void ConnectionOpened();
  void ConnectionClosed();
  // True while the output port is open on the simulator.
  bool Connected() const { return connections_ > 0; }

  // The newest lines, oldest first, at most kLogLines.
  const std::deque<std::string>& Log() const { return log_; }
  // How many lines were ever logged: a view that has shown n of them appends the rest.
  std::uint64_t LinesLogged() const { return logged_; }

  // The parameters the last message wrote (none when it was rejected), in address order.
  const std::vector<device::ParamValue>& LastWritten() const { return lastWritten_; }

  const device::SimulatedDevice& Device() const { return device_; }
  const std::string& DecimalSeparator() const { return decimalSeparator_; }
  // Every parameter the memory holds now, in address order.
  std::vector<device::ParamValue> Parameters() const;
  // Writes the memory as a patch file, safely; raises EInOutError as the editor's save does.
  void SavePatch(const std::string& path) const { device_.SavePatch(path); }

 private:
  void Noted(const device::Received& received);
  void Notify() const;

  std::string decimalSeparator_;
  device::SimulatedDevice device_;
  std::deque<std::string> log_;
  std::uint64_t logged_ = 0;
  std::vector<device::ParamValue> lastWritten_;
  int connections_ = 0;
  std::function<void()> notice_;
};

}  // namespace corvan
