/*
 * Fits window frames into a screen area: PlaceBeside picks a side, then KeepInside cuts and clamps
 * the result.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace corvan {

QRect KeepInside(const QRect& frame, const QRect& room) {
  if (!room.isValid()) return frame;
  const QSize size = frame.size().boundedTo(room.size());
  // QRect::right() is left + width - 1, hence the + 1. The size cut above keeps clamp's upper
  // bound from falling below its lower.
  const int left = std::clamp(frame.left(), room.left(), room.right() + 1 - size.width());
  const int top = std::clamp(frame.top(), room.top(), room.bottom() + 1 - size.height());
  return {QPoint(left, top), size};
}

QRect PlaceBeside(const QRect& main, QSize size, const QRect& room) {
  if (!room.isValid()) return {QPoint(main.right() + 1, main.top()), size};
  size = size.boundedTo(room.size());
  const int right = main.right() + 1;
  const int left = main.left() - size.width();
  int x = right;
  // With room 0 to 1919, main 700 to 1499 and width 600, 1500 + 600 exceeds 1920, so x becomes
  // 100.
  if (right + size.width() > room.right() + 1) x = left >= room.left() ? left : room.right() + 1 - size.width();
  return KeepInside(QRect(QPoint(x, main.top()), size), room);
}

}  // namespace corvan
