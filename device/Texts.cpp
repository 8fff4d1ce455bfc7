// The texts the window shows for a device value: value boxes, read-out labels, button states,
// list items and name characters.
#include "device/Texts.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "protocol/PatchSession.h"

namespace corvan::device {

namespace {

constexpr std::array<const char*, 21> kMidFrequencies{
    "100 Hz",  "125 Hz",   "160 Hz",  "200 Hz",  "250 Hz",   "315 Hz",  "400 Hz",
    "500 Hz",  "630 Hz",   "800 Hz",  "1.0 kHz", "1.25 kHz", "1.6 kHz", "2.0 kHz",
    "2.5 kHz", "3.15 kHz", "4.0 kHz", "5.0 kHz", "6.3 kHz",  "8.0 kHz", "10.0 kHz"};
constexpr std::array<const char*, 6> kMidQs{"0.5", "1", "2", "4", "8", "16"};
constexpr std::array<const char*, 10> kLowCuts{"55 Hz",  "110 Hz", "165 Hz", "220 Hz", "280 Hz",
                                               "340 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz"};
constexpr std::array<const char*, 10> kHighCuts{"700 Hz", "1 kHz", "1.4 kHz", "2 kHz",  "3 kHz",
                                                "4 kHz",  "6 kHz", "8 kHz",   "11 kHz", "FLAT"};

template <std::size_t N>
std::string_view Entry(const std::array<const char*, N>& table, int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= N) return {};
  return table[static_cast<std::size_t>(n)];
}

// The same lookup for a row's names, whose count is known at run time. Text relies on the empty
// answer to tell that a note list has no item for a value.
std::string_view Item(std::span<const char* const> items, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return {};
  return items[static_cast<std::size_t>(index)];
}

// The value box: the control value rounded to its decimals, half away from zero, no "-0".
std::string ValueBox(const ParamRow& row, std::int32_t v) {
  // With one decimal, 2.25 becomes 22.5, rounds to 23 and prints as "2.3". Rounding before
  // printing matters because printf may take an exact half to the even digit and print "2.2".
  const double scale = row.decimals == 1 ? 10.0 : 1.0;
  double shown = std::round(FromDevice(row.conversion, v) * scale) / scale;
  // A small negative such as -0.04 rounds to negative zero, which equals 0 but would print as
  // "-0.0"; the assignment makes it a plain zero.
  if (shown == 0) shown = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", row.decimals, shown);
  std::string text = buffer;
  if (*row.unit) text.append(" ").append(row.unit);
  return text;
}

// The UTF-8 form of an 8-bit character code, read as Latin-1.
std::string Latin1(std::int32_t code) {
  // Higher bits are dropped first. Codes from 80 up take two bytes: E9 becomes C3 A9. Code 0 gives
  // an empty text, not a string holding a NUL byte.
  const auto c = static_cast<unsigned char>(code & 0xFF);
  if (c == 0) return {};
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

}  // namespace

std::string_view MidFrequencyText(int n) { return Entry(kMidFrequencies, n); }
std::string_view MidQText(int n) { return Entry(kMidQs, n); }
std::string_view LowCutText(int n) { return Entry(kLowCuts, n); }
std::string_view HighCutText(int n) { return Entry(kHighCuts, n); }

std::string ReadOutText(ReadOutRule rule, std::int32_t n, std::string_view decimalSeparator) {
  const std::string number = std::to_string(n);
  switch (rule) {
    case ReadOutRule::MicSetting:
      // The slider's lowest position, device value 0, is the centre.
      if (n == 0) return "Mic Setting: CENT";
      return "Mic Setting: " + number + " cm";
    case ReadOutRule::Tempo:
      if (n == 251) return "BPM: MIDI";
      if (n == 252) return "BPM: GLOBAL";
      return "BPM: " + number;
    case ReadOutRule::MidFrequency: return std::string(MidFrequencyText(n));
    case ReadOutRule::MidQ: return std::string(MidQText(n));
    case ReadOutRule::HighCut: return std::string(HighCutText(n));
    case ReadOutRule::LowCut: return std::string(LowCutText(n));
    // One step is 20 ms: n = 45 gives "900 ms". n is widened before the product so that a large
    // value cannot overflow.
    case ReadOutRule::DelayTime: return std::to_string(static_cast<long long>(n) * 20) + " ms";
    case ReadOutRule::Milliseconds: return number + " ms";
    case ReadOutRule::ReverbTime: {
      // Tenths of a second, worked out in whole numbers so that no float rounding or locale
      // digit enters; only the separator follows the locale.
      const long long magnitude = n < 0 ? -static_cast<long long>(n) : n;
      // The sign is written apart because -5 / 10 is 0 and would lose it: n = -5 gives "-0.5 s", n
      // = 25 gives "2.5 s".
      std::string text = n < 0 ? "-" : "";
      text += std::to_string(magnitude / 10);
      text += decimalSeparator;
      text += std::to_string(magnitude % 10);
      return text + " s";
    }
    case ReadOutRule::None: break;
  }
  return {};
}

// Text uses the result as an index into the row's names without a further check, so a mode
// button's otherState has to be the index of one of them.
int StateOf(ParamId id, std::int32_t v) {
  const ParamRow& row = Row(id);
  if (row.control == Control::OnOffButton) return v != 0 ? 1 : 0;
  if (v >= 0 && static_cast<std::size_t>(v) < row.names.size()) return v;
  return row.otherState;
}

std::string Text(ParamId id, std::int32_t v, std::string_view decimalSeparator) {
  const ParamRow& row = Row(id);
  switch (row.control) {
    case Control::OnOffButton:
    case Control::ModeButton: return row.names[static_cast<std::size_t>(StateOf(id, v))];
    case Control::List: return std::string(Item(row.names, v));
    // Note lists count from kNoteValueBase: that value is the first item, and a smaller one gives
    // a negative index and so the empty text.
    case Control::NoteList: return std::string(Item(row.names, v - kNoteValueBase));
    case Control::NameCharacter:
    case Control::NameEdit: return Latin1(v);
    case Control::UpDown:
    case Control::Field:
    case Control::PositionEdit: return std::to_string(v);
    case Control::Knob:
    case Control::Slider: break;
  }
  // A row that shares its address with no other names itself in shares. For a sharing knob, a
  // value from kNoteValueBase up shows the note; where the list has no such item, the value goes
  // on to the read-out or the value box.
  if (row.shares != id && v >= kNoteValueBase) {
    const std::string_view note = Item(Row(row.shares).names, v - kNoteValueBase);
    if (!note.empty()) return std::string(note);
  }
  if (row.readOut != ReadOutRule::None) return ReadOutText(row.readOut, v, decimalSeparator);
  return ValueBox(row, v);
}

std::string ShownRange(ParamId id, std::string_view decimalSeparator) {
  const ParamRow& row = Row(id);
  switch (row.control) {
    case Control::OnOffButton:
    case Control::ModeButton: {
      std::string text;
      for (std::size_t i = 0; i < row.names.size(); ++i) {
        if (i > 0) text += i + 1 == row.names.size() ? " or " : ", ";
        text += row.names[i];
      }
      return text;
    }
    case Control::NameEdit: return std::to_string(kPatchNameLength) + " characters";
    default: break;
  }
  std::string low = Text(id, row.deviceMin, decimalSeparator);
  std::string high = Text(id, row.deviceMax, decimalSeparator);
  // "Mic Setting: CENT to Mic Setting: 10 cm" says its words twice.
  const std::size_t colon = low.find(": ");
  // The shared words go before units are compared. For "Mic Setting: CENT" and "Mic Setting: 10
  // cm", colon + 2 is 13 and the ends become "CENT" and "10 cm".
  if (colon != std::string::npos && high.compare(0, colon + 2, low, 0, colon + 2) == 0) {
    low.erase(0, colon + 2);
    high.erase(0, colon + 2);
  }
  // A unit both ends share stands once, after the higher.
  const std::size_t lowSpace = low.rfind(' ');
  const std::size_t highSpace = high.rfind(' ');
  // Compares from the last space to the end. "-20 dB" and "20 dB" share " dB" and give "-20 to 20
  // dB"; "100 Hz" and "10.0 kHz" differ, so both units stay. "CENT" has no space, which leaves the
  // higher end whole.
  if (lowSpace != std::string::npos && highSpace != std::string::npos &&
      low.compare(lowSpace, std::string::npos, high, highSpace, std::string::npos) == 0)
    low.erase(lowSpace);
  return low + " to " + high;
}

const char* Label(ParamId id, std::int32_t modeValue) {
  const ParamRow& row = Row(id);
  // modeValue is the value of the type parameter, not of id itself. The second label is for
  // limiter or auto, the first for the other types.
  switch (row.mode) {
    case ModeRule::CompressorLabels: return row.labels[CompIsLimiter(modeValue) ? 1 : 0];
    case ModeRule::WahAddress: return row.labels[WahIsAuto(modeValue) ? 1 : 0];
    default: return row.labels[0];
  }
}

}  // namespace corvan::device
