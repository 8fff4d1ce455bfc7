// From a parameter's name and a text to a device value, for the tools that set parameters by
// name; every refusal says what would have been accepted.
#include "device/Parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "device/Decode.h"
#include "device/Texts.h"

namespace corvan::device {

namespace {

// Changes only ASCII A to Z, whatever the locale; the bytes of a UTF-8 sequence pass through as
// they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) { return FoldedText(text); }

// Edit distance (insert, delete, replace, each costing 1) kept in a single row: before pass i,
// row[j] is the distance between the first i - 1 characters of a and the first j of b. "ampvolume"
// against "ampvol" gives 3.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The value up and to the left has to be saved before row[0] is overwritten; the inner loop
    // then hands each old row[j] on the same way.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Up to three candidates nearest to text, nearest first, as "A, B or C".
std::string Closest(std::string_view text, const std::vector<std::string>& candidates) {
  std::vector<std::pair<std::size_t, std::string>> ranked;
  const std::string folded = Folded(text);
  for (const std::string& c : candidates) {
    const std::string fc = Folded(c);
    std::size_t d = Distance(folded, fc);
    // A fragment of a name counts as at most one edit away, so "feedback" finds DelayFeedback
    // despite the five missing letters. An empty text is contained in everything and would tie all
    // candidates, hence the first test.
    if (!folded.empty() && fc.find(folded) != std::string::npos) d = std::min<std::size_t>(d, 1);
    ranked.emplace_back(d, c);
  }
  // Stable, so that equally near candidates stay in the caller's order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string list;
  const std::size_t n = std::min<std::size_t>(3, ranked.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i) list += i + 1 == n ? " or " : ", ";
    list += ranked[i].second;
  }
  return list;
}

std::string RangeText(const std::vector<ValueRange>& ranges) {
  std::string text;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i) text += " or ";
    text += std::to_string(ranges[i].lowest);
    text += " to ";
    text += std::to_string(ranges[i].highest);
  }
  return text;
}

// Both ends of a range are allowed values.
bool Allowed(const std::vector<ValueRange>& ranges, std::int32_t v) {
  return std::any_of(ranges.begin(), ranges.end(), [&](ValueRange r) { return v >= r.lowest && v <= r.highest; });
}

// A number only if the whole text is one: "12a", an empty text or a value too large for long long
// gives nothing, and the caller goes on to read it as a text. from_chars takes a minus sign but no
// plus, so a plus is removed first.
std::optional<long long> WholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// A decimal number with a point or the locale's separator.
std::optional<double> Number(std::string_view text, std::string_view decimalSeparator) {
  // The copy can be edited and ends in a null, which strtod needs. Only the first separator
  // becomes a point: with a comma, "1,5" reads as 1.5, while "1,2,3" keeps a comma and is turned
  // down by the next check.
  std::string plain(text);
  if (!decimalSeparator.empty() && decimalSeparator != ".") {
    const std::size_t at = plain.find(decimalSeparator);
    if (at != std::string::npos) plain.replace(at, decimalSeparator.size(), ".");
  }
  // Keeps out what strtod would accept beyond plain decimals: "inf", "nan", "0x10", "1e3" and
  // leading blanks.
  if (plain.empty() || plain.find_first_not_of("+-.0123456789") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(plain.c_str(), &end);
  // Texts made of permitted characters can still be no number: strtod stops early in "1.2.3" and
  // reads nothing from "-".
  if (end != plain.c_str() + plain.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

ParamId ParamByName(std::string_view name) {
  if (const auto id = FindParam(name)) return *id;
  std::vector<std::string> names;
  const ParamRow* match = nullptr;
  int matches = 0;
  for (const ParamRow& row : Table()) {
    names.emplace_back(row.name);
    // Folding drops spaces, but a name typed with a space must not match here, so only a
    // difference in case is forgiven: "ampvol" is found, "amp vol" gets a suggestion.
    if (Folded(row.name) == Folded(name) && name.find(' ') == std::string_view::npos) {
      match = &row;
      ++matches;
    }
  }
  if (matches == 1) return match->id;
  throw ValueError("unknown parameter " + Quoted(name) + "; did you mean " + Closest(name, names) + "?");
}

std::string FoldedText(std::string_view text) {
  std::string folded;
  for (char c : text)
    if (c != ' ') folded.push_back(Lower(c));
  return folded;
}

std::string RangeText(ParamId id) {
  std::string text;
  for (const ValueRange& r : AllowedValues(id)) {
    if (!text.empty()) text += " or ";
    text += std::to_string(r.lowest) + " to " + std::to_string(r.highest);
  }
  return text;
}

std::vector<ValueRange> AllowedValues(ParamId id) {
  const ParamRow& row = Row(id);
  std::vector<ValueRange> ranges{{row.deviceMin, row.deviceMax}};
  // An ordinary row shares with itself and keeps its single range.
  if (row.shares != id) {
    const ParamRow& other = Row(row.shares);
    ranges.push_back({other.deviceMin, other.deviceMax});
    // Either row of the pair may be the one asked for; sorting gives the same answer for both and
    // lets the test below compare neighbours.
    std::sort(ranges.begin(), ranges.end(), [](ValueRange a, ValueRange b) { return a.lowest < b.lowest; });
    // Touching ranges read as one: 0 to 100 and 101 to 113 are 0 to 113.
    if (ranges[0].highest + 1 >= ranges[1].lowest)
      ranges = {{ranges[0].lowest, std::max(ranges[0].highest, ranges[1].highest)}};
  }
  return ranges;
}

// Tries the text as a number first, then as a name character, then against the shown texts. A
// number that parses is final: out of range it throws and is never looked up as a text.
std::int32_t ParseValue(ParamId id, std::string_view text, ValueForm form, std::string_view decimalSeparator) {
  const ParamRow& row = Row(id);
  const std::vector<ValueRange> ranges = AllowedValues(id);
  const std::string name = row.name;
  const auto outside = [&](const std::string& what) {
    return ValueError(name + ": " + what + " is outside " + RangeText(ranges));
  };
  if (row.control == Control::NameEdit)
    throw ValueError(name + ": the name is set as a whole, or character by character as Patchname[0] to Patchname[12]");

  if (form == ValueForm::Device) {
    if (const auto v = WholeNumber(text)) {
      // Tested in long long before narrowing, so that a huge number cannot wrap around into the
      // allowed range.
      if (*v < INT32_MIN || *v > INT32_MAX || !Allowed(ranges, static_cast<std::int32_t>(*v)))
        throw outside(std::string(text));
      return static_cast<std::int32_t>(*v);
    }
  } else if (const auto shown = Number(text, decimalSeparator)) {
    const double device = ToDevice(row.conversion, *shown);
    const double whole = std::round(device);
    // Forgives rounding in the conversion's arithmetic (0.3 / 0.1 is 2.9999999999999996 in
    // doubles) but refuses a value that really lies between two device values.
    if (std::abs(device - whole) > 1e-9)
      throw ValueError(name + ": " + std::string(text) + " is between two steps of the control");
    if (whole < INT32_MIN || whole > INT32_MAX || !Allowed(ranges, static_cast<std::int32_t>(whole)))
      throw ValueError(name + ": shown " + std::string(text) + " is device value " +
                       std::to_string(static_cast<long long>(whole)) + ", outside " + RangeText(ranges));
    return static_cast<std::int32_t>(whole);
  }

  // Digits never get this far: "5" was read above as code 5, so the character 5 has to be given as
  // its code, 53.
  if (row.control == Control::NameCharacter) {
    // One character, exactly as typed: case and spaces count here.
    const bool one = text.size() == 1 || (text.size() == 2 && static_cast<unsigned char>(text[0]) >= 0xC0);
    if (!one) throw ValueError(name + ": give one character, or its code 0 to 255");
    // NameCodes checks the byte sequence and pads with spaces, so the typed character is the first
    // code: the bytes C3 A9 give 233.
    return NameCodes(text)[0];
  }

  // Any other text: one the window shows for a value the controls produce.
  const std::string folded = Folded(text);
  std::vector<std::string> shown;
  for (const ValueRange& r : ranges) {
    // Walks the allowed values upwards, so the lowest one wins when several show the same text.
    // The text is also compared with a point as separator, so a point is accepted under any
    // locale. The distinct texts are kept for the messages below.
    for (std::int32_t v = r.lowest; v <= r.highest; ++v) {
      std::string t = Text(id, v, decimalSeparator);
      if (t.empty()) continue;
      if (Folded(t) == folded || (decimalSeparator != "." && Folded(Text(id, v, ".")) == folded)) return v;
      if (std::find(shown.begin(), shown.end(), t) == shown.end()) shown.push_back(std::move(t));
    }
  }
  if (!row.names.empty() || row.control == Control::NameCharacter)
    throw ValueError(name + ": no " + Quoted(text) + "; did you mean " + Closest(text, shown) + "?");
  throw ValueError(name + ": " + Quoted(text) + " is no value; give a whole number " + RangeText(ranges) +
                   " or a text from " + Quoted(shown.front()) + " to " + Quoted(shown.back()));
}

std::array<std::uint8_t, 13> NameCodes(std::string_view utf8) {
  std::array<std::uint8_t, 13> codes;
  // A shorter name is padded with spaces, and an empty one is 13 spaces.
  codes.fill(' ');
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    if (c >= 0x80) {
      // Only two-byte sequences stay within Latin-1 (up to U+00FF).
      if ((c & 0xE0) != 0xC0 || i + 1 >= utf8.size() || (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) != 0x80)
        throw ValueError("Patchname: character " + std::to_string(count + 1) + " is not a Latin-1 character");
      // Five bits of the lead byte and six of the next: C3 A9 gives 3 × 64 + 41 = 233.
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      length = 2;
      // Above FF lies beyond Latin-1 (C4 80 is 256); below 80 is an ASCII character written in two
      // bytes (C1 81 would be "A"), which is not valid UTF-8.
      if (code > 0xFF || code < 0x80)
        throw ValueError("Patchname: character " + std::to_string(count + 1) + " is not a Latin-1 character");
    }
    // Tested before the write, so a fourteenth character throws instead of running past the array.
    // The limit counts characters, not bytes.
    if (count == codes.size()) throw ValueError("Patchname: a name has at most 13 characters");
    codes[count++] = static_cast<std::uint8_t>(code);
    i += length;
  }
  return codes;
}

}  // namespace corvan::device
