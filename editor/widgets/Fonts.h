// The window's fonts, by the families that stand in for the original ones on this desktop:
// Liberation Sans for Arial and MS Sans Serif, Liberation Sans Narrow bold italic for Impact.
// Families are named explicitly (asking for fixed pitch would pick a monospaced face) and sized
// in pixels, as the layout is.
#pragma once

#include <QFont>
#include <QString>

namespace corvan {

inline QFont PixelFont(const QString& family, int pixelHeight) {
  QFont font(family);
  font.setPixelSize(pixelHeight);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Arial, height 11 unless told otherwise: captions, value boxes, slider names, button captions.
inline QFont ArialFont(int pixelHeight = 11) { return PixelFont(QStringLiteral("Liberation Sans"), pixelHeight); }

// Arial's narrow cut, for a name that would not fit its control in Arial.
inline QFont NarrowFont(int pixelHeight = 11) {
  return PixelFont(QStringLiteral("Liberation Sans Narrow"), pixelHeight);
}

// MS Sans Serif, height 11: the text read-outs, lists and edits.
inline QFont SansSerifFont(int pixelHeight = 11) { return PixelFont(QStringLiteral("Liberation Sans"), pixelHeight); }

// Impact, height 23, italic: the block titles.
inline QFont ImpactFont(int pixelHeight = 23) {
  QFont font = PixelFont(QStringLiteral("Liberation Sans Narrow"), pixelHeight);
  font.setBold(true);
  font.setItalic(true);
  return font;
}

}  // namespace corvan
