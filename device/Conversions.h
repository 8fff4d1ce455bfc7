// The rules between a control's value and the device value it stands for. Plain C++.
#pragma once

#include <cstdint>

namespace corvan::device {

// The rule between a control's value and its device value, used forwards on a change and
// backwards on a refresh.
enum class Conversion : std::uint8_t {
  None,
  Direct,
  Offset20,
  Offset50,
  Double,
  ListIndex,
  NoteIndex,
  UpDownPosition,
  StateNumber,
  CharacterCode,
};

// The value handed to SendParam for a control value (SendParam truncates it).
double ToDevice(Conversion conversion, double controlValue);
// The control value that stands for device value v.
double FromDevice(Conversion conversion, std::int32_t deviceValue);

inline constexpr std::int32_t kNoteValueBase = 101;

}  // namespace corvan::device
