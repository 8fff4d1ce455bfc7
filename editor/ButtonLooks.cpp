// Colours and captions of the colour buttons by device value.
#include "ButtonLooks.h"

namespace corvan {

QColor OnOffColour(std::int32_t v) { return QColor(v != 0 ? ColourOn : ColourOff); }

QString OnOffCaption(std::int32_t v) { return v != 0 ? QStringLiteral("On") : QStringLiteral("Off"); }

QColor StateColour(std::int32_t v) {
  switch (v) {
    case 0: return QColor(ColourState0);
    case 2: return QColor(ColourState2);
    // Kept quirk: any other value (a hidden WAH button refreshed from the pedal's 0 to 100) too.
    default: return QColor(ColourState1);
  }
}

}  // namespace corvan
