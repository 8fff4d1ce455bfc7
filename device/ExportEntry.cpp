/*
 * Writes a parameter as one JSON entry and reads such entries back. ParseJson turns the text into
 * a tree, from which callers pick an entry's "value" and "text"; ExportEntryValue settles on one
 * device value from these and the value the patch holds. Refusals are raised as ValueError, worded
 * for the person who edited the text.
 */
#include "device/ExportEntry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "device/ParamInput.h"
#include "device/PrintableText.h"
#include "device/Texts.h"

namespace corvan::device {

namespace {

// A whole number, written 80 or 80.0.
std::optional<std::int64_t> WholeNumber(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The bound keeps the cast defined and stays where a double holds whole numbers exactly. 80.0
    // gives 80, 80.5 nothing.
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

bool Allowed(ParamId id, std::int64_t v) {
  const auto ranges = AllowedValues(id);
  // Both ends of a range are allowed; a value in a gap between two ranges is not.
  return std::any_of(ranges.begin(), ranges.end(), [&](ValueRange r) { return v >= r.lowest && v <= r.highest; });
}

// The column of byte offset in text, counted from 1, and its line.
std::string Place(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// nlohmann's message without its own prefix: "[json.exception.parse_error.101] parse error at
// line 1, column 3: syntax error while parsing value - invalid literal; last read: 'x'".
std::string Reason(std::string what) {
  // The order matters: the first cut drops everything up to the position, the second the parser's
  // context, leaving "invalid literal; last read: 'x'" of the example.
  for (const char* marker : {": ", " - "}) {
    const std::size_t at = what.find(marker);
    if (at != std::string::npos) what.erase(0, at + std::string(marker).size());
  }
  return what;
}

}  // namespace

nlohmann::json ParseJson(const std::string& text) {
  // Keys met so far in each open object, innermost last.
  std::vector<std::set<std::string>> open;
  // Without this the parser would accept a repeated key silently. One set for each open object
  // lets "name" occur in every entry of a list, yet only once within an entry.
  const nlohmann::json::parser_callback_t noteKeys = [&](int, nlohmann::json::parse_event_t event,
                                                         nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::object_start) open.emplace_back();
    if (event == nlohmann::json::parse_event_t::object_end && !open.empty()) open.pop_back();
    if (event == nlohmann::json::parse_event_t::key && !open.empty() &&
        !open.back().insert(parsed.get<std::string>()).second)
      throw ValueError("the key \"" + Printable(parsed.get<std::string>()) + "\" stands twice in one object");
    return true;
  };
  try {
    return nlohmann::json::parse(text, noteKeys);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts bytes from 1, Place from 0.
    throw ValueError("is no JSON: " + Place(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + Reason(e.what()));
  }
}

std::string ExportLine(const ParamValue& param) {
  // ordered_json keeps name, value, text in this order; plain json would sort the keys.
  return EscapedJson(
      nlohmann::ordered_json{{"name", param.Name()}, {"value", param.value}, {"text", param.text}}.dump());
}

std::int32_t ExportEntryValue(ParamId id, const nlohmann::json* value, const nlohmann::json* text, std::int32_t held,
                              const std::string& where) {
  if (text && !text->is_string())
    throw ValueError(where + ": \"text\" is " + EscapedJson(text->dump()) + ", should be a text");
  if (!value) return text ? ParseInput(id, text->get<std::string>(), ValueForm::Shown) : held;
  const auto v = WholeNumber(*value);
  if (!v) throw ValueError(where + ": \"value\" is " + EscapedJson(value->dump()) + ", should be a whole number");
  // A held value passes even out of range, so an unedited entry can be read back. Others are
  // checked before the cast to 32 bits.
  if (*v != held && !Allowed(id, *v))
    throw ValueError(std::string(Row(id).name) + ": " + std::to_string(*v) + " is outside " + RangeText(id));
  const auto meant = static_cast<std::int32_t>(*v);
  if (text) {
    const std::string given = text->get<std::string>();
    // The exact shown text is accepted first, without asking ParseInput, which may read it as
    // another value or throw.
    if (given != Text(id, meant, ".") && ParseInput(id, given, ValueForm::Shown) != meant)
      throw ValueError(where + R"(: "value" )" + std::to_string(meant) + R"( and "text" ")" + Printable(given) +
                       "\" disagree (" + std::to_string(meant) + " shows \"" + Text(id, meant, ".") +
                       "\"); change both, or leave out the one not meant");
  }
  return meant;
}

}  // namespace corvan::device
