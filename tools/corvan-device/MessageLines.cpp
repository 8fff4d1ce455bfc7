// Formatting of the received messages; JSON through nlohmann::json, never by hand.
#include "MessageLines.h"

#include <nlohmann/json.hpp>

namespace corvan::tools {

std::string PlainLine(const device::Received& received) {
  if (!received.ok) return device::RejectionText(received);
  if (received.params.empty()) {
    return "no whole parameter written (" + std::to_string(received.nibbles) +
           (received.nibbles == 1 ? " nibble" : " nibbles") + " from address " + std::to_string(received.address) + ")";
  }
  std::string line;
  for (const device::ParamValue& param : received.params) {
    if (!line.empty()) line += "; ";
    line += param.label;
    line += " = ";
    line += param.text;
  }
  return line;
}

std::string JsonLine(const device::Received& received) {
  nlohmann::ordered_json line;
  line["ok"] = received.ok;
  if (received.ok) {
    line["address"] = received.address;
    line["nibbles"] = received.nibbles;
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const device::ParamValue& param : received.params) {
      params.push_back({{"name", param.Name()},
                        {"address", param.address},
                        {"value", param.value},
                        {"text", param.text},
                        {"label", param.label}});
    }
    line["params"] = std::move(params);
  } else {
    line["error"] = device::ReasonName(received.reason);
    line["bytes"] = received.bytes.size();
    line["detail"] = received.detail;
  }
  // A text is UTF-8 made by the device library; should one ever not be, the line still prints.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace corvan::tools
