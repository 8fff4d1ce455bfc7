/*
 * Turns typed names and values into parameter ids and device values and writes them into a patch
 * image. ApplyAssignment is the full path: it splits the pair, resolves the name, reads the value,
 * finds the address in the image as it stands and stores last, after the checks. Shown values are
 * read by search, not by inverse formulas: the allowed device values are rendered with Text and
 * compared with the input, so reading follows the display. No state is kept between calls, but the
 * order of assignments matters, because the WAH type already in the image decides some addresses.
 */
#include "device/ParamInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "device/Memory.h"
#include "device/Parse.h"
#include "device/PrintableText.h"
#include "device/Texts.h"

namespace corvan::device {

namespace {

// ASCII only and free of the locale, so the bytes of a multi-byte UTF-8 character pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) { return FoldedText(text); }

// The words of a label or a name: "Pre-Amp Volume" and "MainFootVol" alike, lower case.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Empty words are dropped, so several separators in a row, as in "a - b", add nothing.
  const auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter) {
      flush();
      continue;
    }
    // A capital straight after a small letter starts a word: "MainFootVol" gives main, foot, vol.
    // A run of capitals does not split, so "WAHPeak" stays the single word "wahpeak".
    if (c >= 'A' && c <= 'Z' && i > 0 && text[i - 1] >= 'a' && text[i - 1] <= 'z') flush();
    word.push_back(Lower(c));
  }
  flush();
  return words;
}

// One word stands for another when one begins the other and the shorter has three letters or
// more: "vol" for "volume".
bool WordMatches(const std::string& given, const std::string& word) {
  // Words under three letters match nothing, not even themselves, so typing "on" does not bring up
  // every switch.
  const std::size_t n = std::min(given.size(), word.size());
  return n >= 3 && given.compare(0, n, word, 0, n) == 0;
}

std::string Quoted(std::string_view text) { return "'" + Printable(text) + "'"; }

// The allowed device values, each once, in order.
std::vector<std::int32_t> Values(ParamId id) {
  std::vector<std::int32_t> values;
  for (const ValueRange& r : AllowedValues(id))
    for (std::int32_t v = r.lowest; v <= r.highest; ++v) values.push_back(v);
  return values;
}

// A shown text read as a number and its unit: "1.25 kHz" is 1.25 as written, 1250 in Hz.
struct Quantity {
  // Both sizes are kept because a bare number may mean either: 1.25 or 1250 for a shown "1.25
  // kHz".
  double written = 0;
  double base = 0;
  std::string dimension;  // the unit in lower case ("hz" for Hz and kHz alike), "" for a bare number
};

// Gives nothing unless the whole text is a number followed by letters or '%'. "8/3" fails at the
// '/', so such note values can be matched as text only.
std::optional<Quantity> QuantityOf(std::string_view text) {
  std::string plain;
  for (char c : text)
    if (c != ' ') plain.push_back(Lower(c));
  std::size_t numberEnd = 0;
  // Signs and points are gathered wherever they stand; "1.2.3" is taken whole here and refused
  // below, because from_chars stops before its end.
  while (numberEnd < plain.size() && (plain[numberEnd] == '+' || plain[numberEnd] == '-' || plain[numberEnd] == '.' ||
                                      (plain[numberEnd] >= '0' && plain[numberEnd] <= '9')))
    ++numberEnd;
  if (numberEnd == 0) return std::nullopt;
  std::string number = plain.substr(0, numberEnd);
  // from_chars takes a leading minus but no plus. A lone "+" leaves an empty string, which it
  // reports as an error.
  if (number.front() == '+') number.erase(0, 1);
  double v = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return std::nullopt;
  const std::string unit = plain.substr(numberEnd);
  Quantity q{v, v, unit};
  if (unit == "khz") {
    q.base = v * 1000;
    q.dimension = "hz";
  } else if (!std::all_of(unit.begin(), unit.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '%'; })) {
    return std::nullopt;
  }
  return q;
}

// The part of a read-out after its own words: "120" of "BPM: 120", "3 cm" of "Mic Setting: 3 cm".
std::string_view ReadOutValue(std::string_view text) {
  const std::size_t colon = text.find(": ");
  return colon == std::string_view::npos ? text : text.substr(colon + 2);
}

// The tolerance is relative above 1 and absolute below, since a decimal times 1000 need not come
// out exact in binary.
bool Same(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a)); }

struct Reading {
  std::int32_t value;
  std::string text;
  std::optional<Quantity> quantity;
};

// Goes from strict to loose: the text itself, then its number, then an error naming the nearest
// shown values. The first match in the order of Values wins.
std::int32_t ParseShown(ParamId id, std::string_view text) {
  const ParamRow& row = Row(id);
  std::vector<Reading> readings;
  for (const std::int32_t v : Values(id)) {
    std::string t = Text(id, v, ".");
    if (t.empty()) continue;
    // Worked out before t is moved into the list, because ReadOutValue gives a view into t.
    const auto q = QuantityOf(ReadOutValue(t));
    readings.push_back({v, std::move(t), q});
  }
  // A character is itself: case and spaces count.
  if (row.control == Control::NameCharacter) {
    for (const Reading& r : readings)
      if (r.text == text) return r.value;
    throw ValueError(std::string(row.name) + ": give one character the window shows");
  }
  const std::string folded = Folded(text);
  for (const Reading& r : readings)
    if (Folded(r.text) == folded || Folded(ReadOutValue(r.text)) == folded) return r.value;

  const std::optional<Quantity> given = QuantityOf(ReadOutValue(text));
  // Not a number: a text the window shows, with the device's own suggestions.
  if (!given) return ParseValue(id, text, ValueForm::Device, ".");

  // A unit limits the search to readings of the same dimension, so "5 ms" cannot match "5 dB"; a
  // bare number is held against every reading that has a number.
  const auto comparable = [&](const Reading& r) {
    return r.quantity && (given->dimension.empty() || r.quantity->dimension == given->dimension);
  };
  for (const Reading& r : readings) {
    if (!comparable(r)) continue;
    if (given->dimension.empty() ? Same(r.quantity->written, given->written) || Same(r.quantity->base, given->base)
                                 : Same(r.quantity->base, given->base))
      return r.value;
  }
  // Between two steps, or past the ends: the nearest shown values by their size.
  const Reading* below = nullptr;
  const Reading* above = nullptr;
  const Reading* lowest = nullptr;
  const Reading* highest = nullptr;
  // Neighbours are found by size, not by position, so the shown numbers need not rise with the
  // device value. The pointers stay valid because readings no longer grows.
  for (const Reading& r : readings) {
    if (!comparable(r)) continue;
    const double x = r.quantity->base;
    if (!lowest || x < lowest->quantity->base) lowest = &r;
    if (!highest || x > highest->quantity->base) highest = &r;
    if (x < given->base && (!below || x > below->quantity->base)) below = &r;
    if (x > given->base && (!above || x < above->quantity->base)) above = &r;
  }
  const std::string name = row.name;
  if (!lowest)
    throw ValueError(name + ": " + Quoted(text) + " is no shown value; the window shows " +
                     Quoted(readings.front().text) + " to " + Quoted(readings.back().text));
  // An equal value has returned already, so having both neighbours means strictly between two
  // steps; lacking one means past an end.
  if (below && above)
    throw ValueError(name + ": " + Quoted(text) + " lies between two steps of the control, " + Quoted(below->text) +
                     " and " + Quoted(above->text));
  throw ValueError(name + ": shown " + Printable(text) + " is outside " + Printable(lowest->text) + " to " +
                   Printable(highest->text));
}

bool AllDigits(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ParamId ParamNamed(std::string_view name) {
  try {
    return ParamByName(name);
  } catch (const ValueError& e) {
    const std::vector<std::string> given = Words(name);
    std::vector<std::pair<std::size_t, const ParamRow*>> ranked;
    for (const ParamRow& row : Table()) {
      // Left out, or the word "patch" would fill the suggestions with the 13 characters.
      if (row.control == Control::NameCharacter) continue;
      std::vector<std::string> words = Words(row.name);
      // Both labels count, as a knob may change its label with the mode: "threshold" finds Comp1
      // by its second one.
      for (const char* label : row.labels)
        if (label)
          for (std::string& w : Words(label)) words.push_back(std::move(w));
      std::size_t score = 0;
      // Counts the typed words that match, each once. "amp volume" scores 2 for AmpVol and 1 for
      // MainFootVol, so only AmpVol is suggested.
      for (const std::string& g : given)
        if (std::any_of(words.begin(), words.end(), [&](const std::string& w) { return WordMatches(g, w); })) ++score;
      if (score) ranked.emplace_back(score, &row);
    }
    if (ranked.empty()) throw ValueError(Printable(e.what()));
    // Stable, so rows of equal score keep the table's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string list;
    std::size_t shown = 0;
    for (const auto& [score, row] : ranked) {
      if (score < ranked.front().first || shown == 6) break;
      if (shown) list += ", ";
      list += std::string(row->name) + " (" + row->labels[0] + ")";
      ++shown;
    }
    throw ValueError("unknown parameter " + Quoted(name) + "; did you mean " + list + "?");
  }
}

std::int32_t ParseInput(ParamId id, std::string_view text, ValueForm form) {
  const std::string name = Row(id).name;
  if (form == ValueForm::Shown) return ParseShown(id, text);
  // A number too long for any parameter is out of range like any other.
  if (AllDigits(text)) {
    // AllDigits has ruled out empty text, so front() may be read. Leading zeros do not count
    // towards the length, but one digit stays: "-007" becomes "7", "000" becomes "0".
    std::string_view digits = text.substr(text.front() == '-' || text.front() == '+' ? 1 : 0);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // Nine digits always fit 32 bits (999999999 is below 2147483647).
    if (digits.size() > 9) throw ValueError(name + ": " + std::string(text) + " is outside " + RangeText(id));
  }
  try {
    return ParseValue(id, text, ValueForm::Device, ".");
  } catch (const ValueError& e) {
    std::string message = Printable(e.what());
    if (Row(id).control != Control::NameCharacter && QuantityOf(ReadOutValue(text))) {
      // This second reading only adds a hint; when it fails too, the first refusal is reported
      // without one.
      try {
        const std::int32_t shown = ParseShown(id, text);
        message += "; as the shown value it is device value " + std::to_string(shown) + " (--shown " + name + "=" +
                   Printable(text) + ")";
      } catch (const ValueError&) {
      }
    }
    throw ValueError(message);
  }
}

void RequireShowableName(std::string_view utf8) {
  const auto codes = NameCodes(utf8);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (!ShowableCode(codes[i]))
      throw ValueError("Patchname: character " + std::to_string(i + 1) + " has code " + std::to_string(codes[i]) +
                       ", which the window cannot show");
}

void StoreName(PatchImage& image, std::string_view utf8) {
  // Checked before the first store, so a refused name leaves no half-written one.
  RequireShowableName(utf8);
  const auto codes = NameCodes(utf8);
  for (int i = 0; i < 13; ++i) image.StoreParam(Row(NameCharacter(i)).address, codes[static_cast<std::size_t>(i)]);
}

std::int32_t AddressNow(ParamId id, const PatchImage& image) {
  // The memory is built afresh from the image on each call, so a WAH type stored just before
  // already counts.
  const std::int32_t address = AddressIn(id, MemoryFromImage(image));
  if (address == kNoAddress)
    throw ValueError(std::string(Row(id).name) +
                     ": is a parameter of the WAH type Auto only; set WAHType=Auto before it");
  return address;
}

ParamId ApplyAssignment(PatchImage& image, std::string_view pair, ValueForm form) {
  // Splits at the first '=', so the value may hold more of them, and "NAME=" passes on an empty
  // value.
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw ValueError("'" + Printable(pair) + "' is no NAME=VALUE pair");
  const std::string_view name = pair.substr(0, equals);
  const std::string_view value = pair.substr(equals + 1);
  const ParamId id = ParamNamed(name);
  if (Row(id).control == Control::NameEdit) {
    StoreName(image, value);
    return id;
  }
  const std::int32_t v = ParseInput(id, value, form);
  // A typed character must be one the window shows; a value starting with a digit is exempt, which
  // lets a code be given as a number.
  if (Row(id).control == Control::NameCharacter && !ShowableCode(v) &&
      !(value.size() >= 1 && value.front() >= '0' && value.front() <= '9'))
    throw ValueError(std::string(Row(id).name) + ": code " + std::to_string(v) +
                     " is a character the window cannot show");
  image.StoreParam(AddressNow(id, image), v);
  return id;
}

}  // namespace corvan::device
