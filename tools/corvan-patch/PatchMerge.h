// The three-way merge of patches by parameter, for git's merge driver: each parameter, the
// name as a whole and every byte no parameter covers take the side that changed them; a unit
// changed differently on both sides is a conflict.
#pragma once

#include <string>
#include <vector>

#include "protocol/PatchImage.h"

namespace corvan::patchtool {

// One unit changed differently on both sides, said for people: its label and name, then the
// value and text of base, ours and theirs.
struct Conflict {
  std::string what;  // "Pre-Amp Volume (AmpVol)", "Main Patch Name (Patchname)", "byte 411 to 423 (the third message)"
  std::string base, ours, theirs;
};

struct MergeResult {
  PatchImage merged;  // both checksums right; meaningful when conflicts is empty
  std::vector<Conflict> conflicts;
};

MergeResult MergePatches(const PatchImage& base, const PatchImage& ours, const PatchImage& theirs);

}  // namespace corvan::patchtool
