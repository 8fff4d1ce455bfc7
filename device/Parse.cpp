// From a parameter's name and a text to a device value.
#include "device/Decode.h"

namespace corvan::device {
}  // namespace corvan::device
