// What the read-out labels say, as the window shows it: the device table's text with the
// locale's decimal separator.
#pragma once

#include <cstdint>
#include <QString>

#include "device/Parameters.h"

namespace corvan {

// The text of a read-out label for device value n, the value its control has just sent.
QString ReadOutLabelText(device::ReadOutRule rule, std::int32_t n);

}  // namespace corvan
