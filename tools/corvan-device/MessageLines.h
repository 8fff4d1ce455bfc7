// The line corvan-device prints for each exclusive message its simulated device received:
// readable text for people, or one JSON object for programs.
#pragma once

#include <string>

#include "device/SimulatedDevice.h"

namespace corvan::tools {

// "Pre-Amp Volume = 50"; several parameters joined by "; "; a message that wrote no whole
// parameter says which nibbles it wrote; a rejected one "rejected: checksum (got 12, want 34)".
std::string PlainLine(const device::Received& received);

// {"ok": true, "address": A, "nibbles": N, "params": [{"name", "address", "value", "text",
// "label"}, ...]} or {"ok": false, "error": REASON, "bytes": LENGTH, "detail": ...}, on one line.
std::string JsonLine(const device::Received& received);

}  // namespace corvan::tools
