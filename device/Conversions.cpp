/*
 * Applies a conversion rule to a control value and undoes it for a device value; the two switches
 * must stay inverses of each other.
 */
#include "device/Conversions.h"

namespace corvan::device {

double ToDevice(Conversion conversion, double v) {
  switch (conversion) {
    case Conversion::Offset20: return v + 20;
    case Conversion::Offset50: return v + 50;
    case Conversion::Double: return v * 2;
    case Conversion::NoteIndex: return v + kNoteValueBase;
    default: return v;
  }
}

double FromDevice(Conversion conversion, std::int32_t v) {
  switch (conversion) {
    case Conversion::Offset20: return v - 20;
    case Conversion::Offset50: return v - 50;
    // Divides by 2.0 to keep halves: 5 becomes 2.5, which ToDevice doubles back.
    case Conversion::Double: return v / 2.0;
    case Conversion::NoteIndex: return v - kNoteValueBase;
    default: return v;
  }
}

}  // namespace corvan::device
