// Decoding a memory, a patch and a message parameter by parameter; checking a message.
#include "device/Decode.h"

namespace corvan::device {
}  // namespace corvan::device
