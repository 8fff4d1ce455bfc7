// Where a window beside the main one goes: on the screen's free area, beside the main window
// where there is room, else over it, never past an edge.
#pragma once

#include <QRect>
#include <QSize>

namespace corvan {

// The frame of a window of frame size size beside main: to its right where room has space,
// else to its left, else as far right as room allows (over the main window); top-aligned with
// main. A window larger than room is cut down to it. Always wholly inside room (where room is
// valid; else beside main as it comes).
QRect PlaceBeside(const QRect& main, QSize size, const QRect& room);

// A frame kept from an earlier run, brought wholly inside room: cut down to room's size, then
// moved in by the least distance.
QRect KeepInside(const QRect& frame, const QRect& room);

}  // namespace corvan
