// The simulated device's byte-stream parser, memory and patch file.
#include "device/SimulatedDevice.h"

namespace corvan::device {
}  // namespace corvan::device
