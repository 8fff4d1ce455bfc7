// Changing a patch by parameter names: the NAME=VALUE pairs of set, and a patch in JSON made
// back into its bytes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "device/Decode.h"
#include "protocol/PatchImage.h"

namespace corvan::patchtool {

// Sets one NAME=VALUE pair in image, at the address the parameter has in image as it now
// stands (so a WAHType set before decides where WAH1 and WAH2 go). "Patchname=..." sets the
// whole name, filled with blanks to 13. Raises device::ValueError (or ToolError for a pair
// without "=") and leaves image unchanged then.
void ApplyAssignment(PatchImage& image, std::string_view pair, device::ValueForm form);

// The patch a JSON object (an export, edited or not) stands for: its "bytes", or the default
// patch where it has none; then its "name" and each of its "params" whose value (or, with an
// unchanged value, whose text) differs from what the bytes held. Both checksums are recomputed
// only when something was set, so an unchanged export gives its bytes back exactly. Raises
// ToolError or device::ValueError for anything that is not such an object or is out of range.
PatchImage ImportPatch(const nlohmann::json& object);

}  // namespace corvan::patchtool
