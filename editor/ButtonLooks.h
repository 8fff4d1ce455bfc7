// The faces of the on/off and mode buttons: their colours and the look a device value gives.
#pragma once

#include <cstdint>
#include <QColor>
#include <QRgb>
#include <QString>

namespace corvan {

// Red, green, blue.
inline constexpr QRgb ColourOn = 0x00FF00;
inline constexpr QRgb ColourOff = 0xC0C0C0;
inline constexpr QRgb ColourState0 = 0xFFFF80;
inline constexpr QRgb ColourState1 = 0xFF8040;
inline constexpr QRgb ColourState2 = 0xA62085;

QColor OnOffColour(std::int32_t v);
QString OnOffCaption(std::int32_t v);
// ColourState0, 1 or 2 for v = 0, 1 or 2. Any other value (a refresh meets them on the WAH mode
// and polarity buttons, whose addresses hold the pedal position and level in Pedal mode) gives
// ColourState1: the face that agrees with the "BPF" or "Up" such a button then shows.
QColor StateColour(std::int32_t v);

}  // namespace corvan
