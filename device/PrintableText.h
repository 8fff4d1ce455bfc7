// Texts that reach people and programs safely, whatever a patch or a typed line holds: the
// characters a terminal would obey shown escaped, and JSON with every control character escaped.
#pragma once

#include <string>
#include <string_view>

namespace corvan::device {

// text with the bytes a terminal takes as commands (the C0 controls, DEL and the C1 controls
// U+0080 to U+009F) and the backslash written as \xHH and \\; everything else as it is.
std::string Printable(std::string_view text);
// As Printable, the backslash left as it is: for a message whose parts were made printable.
std::string WithoutControls(std::string_view text);

// A JSON text as nlohmann::json dumps it, with DEL and the C1 controls, which it leaves as they
// are, escaped as \u007f and \u0080 to \u009f too. Only valid inside strings, where they occur.
std::string EscapedJson(std::string dumped);

// True for a character code the window's name edit can show (no control character).
constexpr bool ShowableCode(int code) { return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF); }

}  // namespace corvan::device
