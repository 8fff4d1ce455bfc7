// What a patch holds, for people and for programs: the read-out of show, the JSON of show and
// export, and the differences between two patches.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/Bank.h"
#include "device/Decode.h"
#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

using Json = nlohmann::ordered_json;

// A checksum byte of the first or second message, as stored and as a save would compute it.
struct Checksum {
  const char* message;  // "first", "second"
  int index;
  int stored;
  int computed;
};
std::array<Checksum, 2> Checksums(const PatchImage& image);

// Every parameter as the window reads it, in address order (the algorithm field, the 13 name
// characters, then the controls). Texts use the point as decimal separator, whatever the
// locale, so that output is the same on every machine.
std::vector<device::ParamValue> Params(const PatchImage& image);

// The name's 13 characters as the window reads them (UTF-8).
std::string PatchName(const PatchImage& image);

// The label without its block's name ("Volume" for "Pre-Amp Volume").
std::string Caption(const device::ParamValue& param);

// The read-out of show. It names no file, so that git's text conversion of two versions
// differs only where the patches do.
void WriteShow(std::ostream& out, const LoadedPatch& patch);
// {"name", "algorithm", "checksums", "length", "params"}.
Json ShowJson(const LoadedPatch& patch);

// The read-out of show for a bank: one line per group (number, name, pre-amp type, problems),
// then what was skipped between them.
void WriteBankShow(std::ostream& out, const device::Bank& bank);
// {"length", "patches": [{"number", "offset", "whole", "name", "preamp", "problems"}], "skipped"}.
Json BankJson(const device::Bank& bank);

// One parameter that differs; a side is empty where the parameter has no address in that
// patch (the WAH mode and polarity under Pedal).
struct Difference {
  std::optional<device::ParamValue> a;
  std::optional<device::ParamValue> b;
};
std::vector<Difference> Differences(const PatchImage& a, const PatchImage& b);
// One line a difference; where the WAH or compressor type gives a knob another meaning on
// each side, each side says what it means ("WAH1: Sens (Auto) 50 "50" -> Pedal (Pedal) 70 "70"").
void WriteDiff(std::ostream& out, const PatchImage& a, const PatchImage& b, const std::vector<Difference>& differences);
// {"differences": [{"name", "label", "address", "a": {"value", "text"}, "b": {...}}, ...]}.
Json DiffJson(const std::vector<Difference>& differences);

}  // namespace corvan::patchtool
