// The texts the window shows for a device value: value boxes, read-out labels, button states,
// list items, name characters, and the readable labels and ranges. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/Parameters.h"

namespace corvan::device {

// Read-out text tables, indexed from 0; an index outside a table gives the empty text.
std::string_view MidFrequencyText(int n);
std::string_view MidQText(int n);
std::string_view LowCutText(int n);
std::string_view HighCutText(int n);

// The text of a read-out label for device value n. The reverb time uses decimalSeparator
// (UTF-8) in place of the point; every other text is fixed.
std::string ReadOutText(ReadOutRule rule, std::int32_t n, std::string_view decimalSeparator = ".");

// The state a mode or on/off button shows for device value v:
// v itself where it names a state, else the row's otherState; on/off buttons 1 for any v != 0.
int StateOf(ParamId id, std::int32_t v);

// The text the window shows for the parameter holding device value v: the value box (with
// unit), the read-out label, the button's caption, the list's item (empty where v names none),
// the character (UTF-8 of its 8-bit code; empty for code 0). A knob sharing its address with a
// note-value list shows the list's item for 101 and up where the list has one.
std::string Text(ParamId id, std::int32_t v, std::string_view decimalSeparator = ".");

// What values the parameter takes, as the window shows them: "0 to 100", "-20 to 20 dB" (a unit
// or a "BPM: " that both ends share is said once), "Off or On", "Low, Mid or High", the first and
// last item of a list, "13 characters" for the name.
std::string ShownRange(ParamId id, std::string_view decimalSeparator = ".");

// The readable label under the value held by the parameter that sets the mode (CompType for
// Comp1 and Comp2, WAHType for WAH1 and WAH2); other rows ignore it.
const char* Label(ParamId id, std::int32_t modeValue = 0);

}  // namespace corvan::device
