// One parameter as the export form writes it, {"name": "AmpVol", "value": 50, "text": "50"},
// and what such a line means when it is read back: shared by corvan-patch's export and import
// and by the editor's block on the clipboard.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "device/Decode.h"

namespace corvan::device {

// The JSON text parsed, refusing a key that stands twice in one object. A text that is no
// JSON raises ValueError saying the line and column in words.
nlohmann::json ParseJson(const std::string& text);

// The line, its control characters escaped (EscapedJson).
std::string ExportLine(const ParamValue& param);

// The device value an entry's "value" and "text" stand for, where the patch holds held: the
// value (in range), or without one the text read as a shown value; a text that disagrees with
// the value is refused, since nothing says which of the two was edited. where names the entry
// in a refusal ("\"params\" entry 3 (AmpVol)"). Raises ValueError.
std::int32_t ExportEntryValue(ParamId id, const nlohmann::json* value, const nlohmann::json* text, std::int32_t held,
                              const std::string& where);

}  // namespace corvan::device
