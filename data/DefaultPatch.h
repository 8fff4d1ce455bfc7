// The default patch that File > New loads, made from the device table's defaults.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/PatchImage.h"

namespace corvan {

// One parameter of the default patch: a device address and its device value.
struct DefaultSetting {
  std::int32_t address;
  std::int32_t value;
  const char* control;  // the control that shows it
};

// Every control's parameter, in address order (the WAH knobs at the addresses of the default
// WAH type); addresses not listed, besides the name's, hold 0.
std::span<const DefaultSetting> DefaultSettings();

// The 423 bytes, as the simulated device saves the default memory: both headers and address
// fields, algorithm field 0, the name filled with spaces to 13 characters, the settings above,
// correct checksums for the first two messages, and as the third message the data-set message
// that writes 0 to address 2.
PatchImage MakeDefaultPatch();

}  // namespace corvan
