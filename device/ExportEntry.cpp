#include "device/ExportEntry.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

bool Allowed(ParamId id, std::int64_t v) {
  const auto ranges = AllowedValues(id);
  return std::any_of(ranges.begin(), ranges.end(), [&](ValueRange r) { return v >= r.lowest && v <= r.highest; });
}

}  // namespace

std::string ExportLine(const ParamValue& param) {
  return EscapedJson(nlohmann::ordered_json{{"name", param.Name()}, {"value", param.value}, {"text", param.text}}.dump());
}

std::int32_t ExportEntryValue(ParamId id, const nlohmann::json* value, const nlohmann::json* text, std::int32_t held,
                              const std::string& where) {
  if (text && !text->is_string())
    throw ValueError(where + ": \"text\" is " + EscapedJson(text->dump()) + ", should be a text");
  if (!value) return text ? ParseInput(id, text->get<std::string>(), ValueForm::Shown) : held;
  const auto v = WholeNumber(*value);
  if (!v) throw ValueError(where + ": \"value\" is " + EscapedJson(value->dump()) + ", should be a whole number");
  if (*v != held && !Allowed(id, *v))
    throw ValueError(std::string(Row(id).name) + ": " + std::to_string(*v) + " is outside " + RangeText(id));
  const auto meant = static_cast<std::int32_t>(*v);
  if (text) {
    const std::string given = text->get<std::string>();
    if (given != Text(id, meant, ".") && ParseInput(id, given, ValueForm::Shown) != meant)
      throw ValueError(where + R"(: "value" )" + std::to_string(meant) + R"( and "text" ")" + Printable(given) +
                       "\" disagree (" + std::to_string(meant) + " shows \"" + Text(id, meant, ".") +
                       "\"); change both, or leave out the one not meant");
  }
  return meant;
}

}  // namespace corvan::device
