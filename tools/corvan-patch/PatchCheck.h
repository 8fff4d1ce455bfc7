// What corvan-patch check reports of a patch file. The check itself is the device library's
// (device/PatchCheck.h), so that the editor's Open refuses a file in the same words.
#pragma once

#include <vector>

#include "device/PatchCheck.h"
#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

using Problem = device::PatchProblem;

// The problems of a patch as read, in index order; none for a correct patch.
inline std::vector<Problem> CheckPatch(const LoadedPatch& patch) {
  return device::CheckPatch(patch.image, patch.length);
}

}  // namespace corvan::patchtool
