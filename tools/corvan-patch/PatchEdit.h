// Changing a patch by parameter names: a patch in JSON (an
// export, edited or not, of either form) made back into its bytes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "device/Decode.h"
#include "device/ExportEntry.h"
#include "device/Parse.h"
#include "protocol/PatchImage.h"

namespace corvan::patchtool {

// The JSON text parsed, refusing a key that stands twice in one object (the device library's).
using device::ParseJson;

// The patch a JSON object stands for. The reading form of export ("format"): the default
// patch, the bytes it lists, the name, every parameter that differs, right checksums (or a
// kept wrong one while the data still gives the value it should have). The earlier form: its
// "bytes" (or the default patch), then its "name" and each of its "params" whose value (or,
// with an unchanged value, whose text) differs from what the bytes held; both checksums
// recomputed only when something was set. Either way an unchanged export gives its bytes back
// exactly. Raises ToolError or device::ValueError for an unknown key, a wrong shape or a
// value out of range, naming the key.
PatchImage ImportPatch(const nlohmann::json& object);

}  // namespace corvan::patchtool
