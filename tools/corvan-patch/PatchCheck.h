// Everything a patch file must be for the editor: length, the three messages' frames, headers,
// address fields and checksums, nibbles, the algorithm field and a name the window can show.
#pragma once

#include <string>
#include <vector>

#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

struct Problem {
  int index;  // the image index, 1 to 423, where the problem begins
  std::string text;
};

// The problems of a patch as read, in index order; none for a correct patch.
std::vector<Problem> CheckPatch(const LoadedPatch& patch);

}  // namespace corvan::patchtool
