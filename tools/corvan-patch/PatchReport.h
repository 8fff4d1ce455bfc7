// What a patch holds, for people and for programs: the read-out of show, the JSON of show and
// export, and the differences between two patches.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "device/Bank.h"
#include "device/Decode.h"
#include "device/PatchDiff.h"
#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

using Json = nlohmann::ordered_json;

// The differences and their words are the device library's, shared with the editor.
using device::Caption;
using device::Difference;
using device::Differences;
using device::Params;
using device::PatchName;

// A checksum byte of the first or second message, as stored and as a save would compute it.
struct Checksum {
  const char* message;  // "first", "second"
  int index;
  int stored;
  int computed;
};
std::array<Checksum, 2> Checksums(const PatchImage& image);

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

// The lines of device::DiffLines, each ended.
void WriteDiff(std::ostream& out, const PatchImage& a, const PatchImage& b, const std::vector<Difference>& differences);
// {"differences": [{"name", "label", "address", "a": {"value", "text"}, "b": {...}}, ...]}.
Json DiffJson(const std::vector<Difference>& differences);

}  // namespace corvan::patchtool
