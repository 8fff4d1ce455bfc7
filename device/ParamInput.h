// What a person types for a parameter: its name (or a word of its label) and its value, as a
// device value, as a text the window shows, or as the shown value with or without its unit.
// Every refusal says what would have been taken.
#pragma once

#include <cstdint>
#include <string_view>

#include "device/Decode.h"
#include "device/Parse.h"
#include "protocol/PatchImage.h"

namespace corvan::device {

// The parameter of that name (exact, else ignoring case). Otherwise ValueError naming
// the parameters whose name or label holds the words given ("Volume": AmpVol (Pre-Amp Volume)
// and MainFootVol (Main Foot Vol)), else the closest names.
ParamId ParamNamed(std::string_view name);

// The device value text stands for. ValueForm::Device: a whole number is the device value,
// any other text one the window shows (ParseValue); a refused number that is a shown
// value says so, hinting at --shown. ValueForm::Shown: what the window and show print for the
// parameter, the read-out's own words ("BPM: ", "Mic Setting: ") and the unit optional, spaces
// and case ignored ("1.0kHz", "400", "BPM: 120", "120", "8"); a number between two steps names
// the two nearest. Raises ValueError.
std::int32_t ParseInput(ParamId id, std::string_view text, ValueForm form);

// Refuses (ValueError) a name holding a character the window's name edit cannot show.
void RequireShowableName(std::string_view utf8);

// The whole name in image, filled with blanks to 13 (RequireShowableName first).
void StoreName(PatchImage& image, std::string_view utf8);
// The address id writes in image now; ValueError where it has none under this WAH type.
std::int32_t AddressNow(ParamId id, const PatchImage& image);

// Sets one NAME=VALUE pair, as corvan-patch set takes it, in image, at the address the
// parameter has in image as it now stands (so a WAHType set before decides where WAH1 and
// WAH2 go). "Patchname=..." sets the whole name, filled with blanks to 13; only characters the
// window shows are taken. Gives the parameter set; raises ValueError and leaves image
// unchanged then.
ParamId ApplyAssignment(PatchImage& image, std::string_view pair, ValueForm form);

}  // namespace corvan::device
