// What the read-out labels say: the frequency, Q, time, tempo and microphone texts.
#pragma once

#include <QString>

#include "Catalogue.h"

namespace corvan {

// Indexed from 0; an index outside a table gives the empty text.
QString MidFrequencyText(int n);
QString MidQText(int n);
QString LowCutText(int n);
QString HighCutText(int n);

// The text of a read-out label for its control's value; n is the device value that the value
// becomes (the value, plus 20 for a slider, truncated), the number the label shows.
QString ReadOutText(ReadOutRule rule, double value, int n);

}  // namespace corvan
