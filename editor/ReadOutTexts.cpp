// The read-out texts. All are fixed but the reverb time, which follows the user's decimal
// separator.
#include "ReadOutTexts.h"

#include <QLocale>
#include <array>

namespace corvan {

namespace {

constexpr std::array<const char*, 21> kMidFrequencies{
    "100 Hz",  "125 Hz",   "160 Hz",  "200 Hz",  "250 Hz",  "315 Hz",  "400 Hz",
    "500 Hz",  "630 Hz",   "800 Hz",  "1.0 kHz", "1.25 kHz", "1.6 kHz", "2.0 kHz",
    "2.5 kHz", "3.15 kHz", "4.0 kHz", "5.0 kHz", "6.3 kHz", "8.0 kHz", "10.0 kHz"};
constexpr std::array<const char*, 6> kMidQs{"0.5", "1", "2", "4", "8", "16"};
constexpr std::array<const char*, 10> kLowCuts{"55 Hz",  "110 Hz", "165 Hz", "220 Hz", "280 Hz",
                                               "340 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz"};
constexpr std::array<const char*, 10> kHighCuts{"700 Hz", "1 kHz", "1.4 kHz", "2 kHz",  "3 kHz",
                                                "4 kHz",  "6 kHz", "8 kHz",   "11 kHz", "FLAT"};

template <std::size_t N>
QString Entry(const std::array<const char*, N>& table, int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= N) return {};
  return QString::fromLatin1(table[static_cast<std::size_t>(n)]);
}

}  // namespace

QString MidFrequencyText(int n) { return Entry(kMidFrequencies, n); }
QString MidQText(int n) { return Entry(kMidQs, n); }
QString LowCutText(int n) { return Entry(kLowCuts, n); }
QString HighCutText(int n) { return Entry(kHighCuts, n); }

QString ReadOutText(ReadOutRule rule, double value, int n) {
  switch (rule) {
    case ReadOutRule::MicSetting:
      if (value == -20) return QStringLiteral("Mic Setting: CENT");
      return QStringLiteral("Mic Setting: %1 cm").arg(n);
    case ReadOutRule::Tempo:
      if (value == 231) return QStringLiteral("BPM: MIDI");
      if (value == 232) return QStringLiteral("BPM: GLOBAL");
      return QStringLiteral("BPM: %1").arg(n);
    case ReadOutRule::MidFrequency: return MidFrequencyText(n);
    case ReadOutRule::MidQ: return MidQText(n);
    case ReadOutRule::HighCut: return HighCutText(n);
    case ReadOutRule::LowCut: return LowCutText(n);
    case ReadOutRule::DelayTime: return QStringLiteral("%1 ms").arg(static_cast<long long>(n) * 20);
    case ReadOutRule::Milliseconds: return QStringLiteral("%1 ms").arg(n);
    case ReadOutRule::ReverbTime: {
      // Only the decimal separator follows the user's settings; the digits stay 0 to 9, where
      // a locale's own number formatting would write Arabic-Indic or other digits.
      QString text = QString::number(value * 0.1, 'f', 1);
      text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
      return text + QStringLiteral(" s");
    }
    case ReadOutRule::None: break;
  }
  return {};
}

}  // namespace corvan
