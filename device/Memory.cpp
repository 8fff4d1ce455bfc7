// The device memory and its patch-file form.
#include "device/Memory.h"

namespace corvan::device {
}  // namespace corvan::device
