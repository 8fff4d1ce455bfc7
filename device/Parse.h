// Reading what people type: a parameter by its name, the device value a text stands for, the
// values a parameter takes, a name's character codes. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/Parameters.h"

namespace corvan::device {

// A bad parameter name or value: the text names the allowed range or the closest names.
class ValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The row by name: exact, else the one name equal ignoring case; else ValueError naming the
// closest names ("unknown parameter 'AmpVolume'; did you mean AmpVol?").
ParamId ParamByName(std::string_view name);

// The device values the parameter's controls produce: one range, or two for an address a knob
// shares with a note-value list (DelayTime 0 to 90 and 101 to 112).
struct ValueRange {
  std::int32_t lowest;
  std::int32_t highest;
};
std::vector<ValueRange> AllowedValues(ParamId id);
// The values the parameter takes, as people read them: "0 to 100", "0 to 10 or 12 to 20".
std::string RangeText(ParamId id);
// Lower case, spaces left out, as typed texts are matched: "Hall 1" and "HALL1" match "HALL 1".
std::string FoldedText(std::string_view text);

enum class ValueForm : std::uint8_t {
  Device,  // a whole number is the device value
  Shown,   // a number is the control's shown value, converted (CompTone 0 is device 50)
};

// The device value that text stands for. A number (in the form asked for) must give a value
// within AllowedValues; any other text must be one of the texts the window shows for the
// parameter (a state, an item, a note value, a read-out text such as "2.0 kHz" or "FLAT"),
// matched ignoring case and spaces. Anything else raises ValueError naming the allowed range
// or the closest names.
std::int32_t ParseValue(ParamId id, std::string_view text, ValueForm form = ValueForm::Device,
                        std::string_view decimalSeparator = ".");

// The 13 character codes of a name given in UTF-8, filled with spaces; ValueError for more than
// 13 characters or one beyond Latin-1.
std::array<std::uint8_t, 13> NameCodes(std::string_view utf8);

}  // namespace corvan::device
