// Two patches told apart parameter by parameter, in the words corvan-patch diff prints and the
// device monitor shows, and the readings those words are made of.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/Decode.h"
#include "protocol/PatchImage.h"

namespace corvan::device {

// Every parameter as the window reads it, in address order (the algorithm field, the 13 name
// characters, then the controls). Texts use the point as decimal separator, whatever the
// locale, so that output is the same on every machine.
std::vector<ParamValue> Params(const PatchImage& image);

// The name's 13 characters as the window reads them (UTF-8).
std::string PatchName(const PatchImage& image);

// The label without its block's name ("Volume" for "Pre-Amp Volume").
std::string Caption(const ParamValue& param);

// One parameter that differs; a side is empty where the parameter has no address in that
// patch (the WAH mode and polarity under Pedal).
struct Difference {
  std::optional<ParamValue> a;
  std::optional<ParamValue> b;
};
std::vector<Difference> Differences(const PatchImage& a, const PatchImage& b);

// One line a difference, the name first as one line ("Main Patch Name (Patchname): "A" ->
// "B""), then "Pre-Amp Volume (AmpVol): 50 "50" -> 53 "53""; where the WAH or compressor type
// gives a knob another meaning on each side, each side says what it means ("WAH1: Sens (Auto)
// 50 "50" -> Pedal (Pedal) 70 "70"").
std::vector<std::string> DiffLines(const PatchImage& a, const PatchImage& b,
                                   const std::vector<Difference>& differences);

}  // namespace corvan::device
