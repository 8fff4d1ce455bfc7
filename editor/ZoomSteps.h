// The steps of Options > Zoom, in percent of the window's own size.
#pragma once

#include <array>

namespace corvan {

inline constexpr std::array<int, 6> kZoomSteps{50, 75, 100, 125, 150, 200};

}  // namespace corvan
