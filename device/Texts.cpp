// The texts the window shows for a device value: value boxes, read-out labels, states, items.
#include "device/Parameters.h"

namespace corvan::device {
}  // namespace corvan::device
