// What a person types for a parameter: its name (or a word of its label) and its value, as a
// device value, as a text the window shows, or as the shown value with or without its unit.
// Every refusal says what would have been taken.
#pragma once

#include <cstdint>
#include <string_view>

#include "device/Decode.h"
#include "device/Parse.h"

namespace corvan::patchtool {

// The parameter of that name (exact, else ignoring case). Otherwise device::ValueError naming
// the parameters whose name or label holds the words given ("Volume": AmpVol (Pre-Amp Volume)
// and MainFootVol (Main Foot Vol)), else the closest names.
device::ParamId ParamNamed(std::string_view name);

// The device value text stands for. ValueForm::Device: a whole number is the device value,
// any other text one the window shows (device::ParseValue); a refused number that is a shown
// value says so, hinting at --shown. ValueForm::Shown: what the window and show print for the
// parameter, the read-out's own words ("BPM: ", "Mic Setting: ") and the unit optional, spaces
// and case ignored ("1.0kHz", "400", "BPM: 120", "120", "8"); a number between two steps names
// the two nearest. Raises device::ValueError.
std::int32_t ParseInput(device::ParamId id, std::string_view text, device::ValueForm form);

// Refuses (device::ValueError) a name holding a character the window's name edit cannot show.
void RequireShowableName(std::string_view utf8);

}  // namespace corvan::patchtool
