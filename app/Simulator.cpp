#include "app/Simulator.h"

#include <exception>

#include "device/Memory.h"

namespace corvan {

namespace {

constexpr std::int32_t kFirstBlockEnd = 243;  // the first message's data ends here

std::string Shown(const device::ParamValue& p) {
  const std::string text = p.text.empty() ? std::to_string(p.value) : p.text;
  // A name character may be a blank: quoted, it can be seen.
  if (device::Row(p.id).control == device::Control::NameCharacter) return std::string(p.label) + " = '" + text + "'";
  return std::string(p.label) + " = " + text;
}

std::string BlockName(std::int32_t first, std::int32_t last) {
  if (first == 0 && last == kFirstBlockEnd) return "First patch block";
  if (first == kFirstBlockEnd + 1 && last == device::kLastAddress) return "Second patch block";
  return "Block";
}

}  // namespace

std::string MonitorLine(const device::Received& received) {
  if (!received.ok) return device::RejectionText(received);
  const std::vector<device::ParamValue>& params = received.params;
  const std::int32_t first = received.address;
  const std::int32_t last = received.address + received.nibbles - 1;
  // A data-set message (or a few parameters at once) reads best as the values themselves.
  if (!params.empty() && params.size() <= 3 && received.nibbles <= 2 * static_cast<std::int32_t>(params.size()) + 1) {
    std::string line;
    for (const device::ParamValue& p : params) {
      if (!line.empty()) line += ", ";
      line += Shown(p);
    }
    return line;
  }
  const std::string where = first == last ? "address " + std::to_string(first)
                                          : "addresses " + std::to_string(first) + " to " + std::to_string(last);
  if (params.empty())
    return "address " + std::to_string(first) + ": " + std::to_string(received.nibbles) +
           (received.nibbles == 1 ? " nibble" : " nibbles") + ", no parameter written whole";
  return BlockName(first, last) + ", " + where + ": " + std::to_string(params.size()) +
         (params.size() == 1 ? " parameter" : " parameters");
}

Simulator::Simulator(std::string decimalSeparator)
    : decimalSeparator_(decimalSeparator), device_(std::move(decimalSeparator)) {
  device_.SetListener([this](const device::Received& received) { Noted(received); });
}

void Simulator::Receive(const std::uint8_t* data, std::uint16_t length) { device_.SendLong(data, length); }

void Simulator::ConnectionOpened() {
  ++connections_;
  Notify();
}

void Simulator::ConnectionClosed() {
  --connections_;
  Notify();
}

void Simulator::Noted(const device::Received& received) {
  log_.push_back(MonitorLine(received));
  if (log_.size() > kLogLines) log_.pop_front();
  ++logged_;
  lastWritten_ = received.ok ? received.params : std::vector<device::ParamValue>{};
  Notify();
}

void Simulator::Notify() const {
  if (!notice_) return;
  // The notice runs inside a send; whatever it does wrong must not turn a delivered message
  // into a failed one.
  try {
    notice_();
  } catch (const std::exception&) {
  }
}

std::vector<device::ParamValue> Simulator::Parameters() const {
  return device::DecodeMemory(device_.Memory(), decimalSeparator_);
}

}  // namespace corvan
