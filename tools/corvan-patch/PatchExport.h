// The export for reading, editing and keeping in git: one line per parameter, the name as one
// string, only the bytes no parameter covers that differ from the default patch, and a wrong
// checksum kept with the value it should have. Nothing else that follows from the rest.
#pragma once

#include <string>

#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

// The value of "format" that marks this form.
inline constexpr const char* kExportFormat = "corvan-patch export 2";

// The export of the patch as read, ending in a newline. Import gives the image back exactly.
std::string ExportText(const PatchImage& image);

}  // namespace corvan::patchtool
