#include "tools/corvan-patch/PatchEdit.h"

#include <algorithm>
#include <optional>

#include "device/Memory.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/PatchFileIo.h"

namespace corvan::patchtool {

namespace {

using device::ParamId;
using device::Row;
using device::ValueError;

std::string RangeText(ParamId id) {
  std::string text;
  for (const device::ValueRange& r : device::AllowedValues(id)) {
    if (!text.empty()) text += " or ";
    text += std::to_string(r.lowest) + " to " + std::to_string(r.highest);
  }
  return text;
}

void StoreName(PatchImage& image, std::string_view utf8) {
  const auto codes = device::NameCodes(utf8);
  for (int i = 0; i < 13; ++i)
    image.StoreParam(Row(device::NameCharacter(i)).address, codes[static_cast<std::size_t>(i)]);
}

// The address id writes in image now; ValueError where it has none under this WAH type.
std::int32_t AddressNow(ParamId id, const PatchImage& image) {
  const std::int32_t address = device::AddressIn(id, device::MemoryFromImage(image));
  if (address == device::kNoAddress)
    throw ValueError(std::string(Row(id).name) +
                     ": is a parameter of the WAH type Auto only; set WAHType=Auto before it");
  return address;
}

void Store(PatchImage& image, ParamId id, std::int32_t value) { image.StoreParam(AddressNow(id, image), value); }

bool Allowed(ParamId id, std::int64_t v) {
  const auto ranges = device::AllowedValues(id);
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](device::ValueRange r) { return v >= r.lowest && v <= r.highest; });
}

const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
  const auto at = object.find(key);
  return at == object.end() ? nullptr : &*at;
}

PatchImage BytesOf(const nlohmann::json* bytes) {
  if (!bytes) return device::ImageFromMemory(device::DefaultMemory());
  if (!bytes->is_array() || bytes->size() != static_cast<std::size_t>(kPatchSize))
    throw ToolError("\"bytes\" should be a list of " + std::to_string(kPatchSize) + " whole numbers 0 to 255");
  PatchImage image;
  for (int i = 1; i <= kPatchSize; ++i) {
    const nlohmann::json& b = (*bytes)[static_cast<std::size_t>(i - 1)];
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      throw ToolError("\"bytes\" entry " + std::to_string(i) + " is " + b.dump() +
                      ", should be a whole number 0 to 255");
    image[i] = static_cast<std::int32_t>(b.get<std::int64_t>());
  }
  return image;
}

// One entry of "params": true when it changed image. Its value is compared with what the bytes
// held before anything was set, so that an unchanged character does not undo a changed "name"
// and an unchanged WAH knob stays where it was when only the WAH type was changed.
bool ImportParam(PatchImage& image, const PatchImage& original, const nlohmann::json& param, std::size_t position) {
  const std::string where = "\"params\" entry " + std::to_string(position + 1);
  if (!param.is_object()) throw ToolError(where + " should be an object");
  const nlohmann::json* name = Member(param, "name");
  if (!name || !name->is_string()) throw ToolError(where + " has no \"name\"");
  const ParamId id = device::ParamByName(name->get<std::string>());
  const char* rowName = Row(id).name;
  if (Row(id).control == device::Control::NameEdit)
    throw ValueError(where + R"(: the whole name goes in "name"; "params" holds Patchname[0] to Patchname[12])");

  const std::int32_t address = device::AddressIn(id, device::MemoryFromImage(original));
  const std::optional<std::int32_t> held =
      address == device::kNoAddress ? std::nullopt : std::optional<std::int32_t>(original.GetParam(address));
  if (const nlohmann::json* value = Member(param, "value")) {
    if (!value->is_number_integer())
      throw ToolError(where + " (" + rowName + "): \"value\" is " + value->dump() + ", should be a whole number");
    const auto v = value->get<std::int64_t>();
    if (!held || v != *held) {
      if (!Allowed(id, v))
        throw ValueError(std::string(rowName) + ": " + std::to_string(v) + " is outside " + RangeText(id));
      Store(image, id, static_cast<std::int32_t>(v));
      return true;
    }
  }
  // A value left as it was and a text changed: the text says what is meant.
  if (const nlohmann::json* text = Member(param, "text")) {
    if (!text->is_string()) throw ToolError(where + " (" + rowName + "): \"text\" should be a text");
    if (!held || text->get<std::string>() != device::Text(id, *held, ".")) {
      Store(image, id, device::ParseValue(id, text->get<std::string>(), device::ValueForm::Device, "."));
      return true;
    }
  }
  return false;
}

}  // namespace

void ApplyAssignment(PatchImage& image, std::string_view pair, device::ValueForm form) {
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw ToolError("'" + std::string(pair) + "' is no NAME=VALUE pair");
  const std::string_view name = pair.substr(0, equals);
  const std::string_view value = pair.substr(equals + 1);
  const ParamId id = device::ParamByName(name);
  if (Row(id).control == device::Control::NameEdit) {
    StoreName(image, value);
    return;
  }
  Store(image, id, device::ParseValue(id, value, form, "."));
}

PatchImage ImportPatch(const nlohmann::json& object) {
  if (!object.is_object()) throw ToolError("the JSON is no object (an export of corvan-patch is one)");
  PatchImage image = BytesOf(Member(object, "bytes"));
  const PatchImage original = image;
  bool changed = false;

  // The whole name first, so that a character changed in "params" has the last word.
  if (const nlohmann::json* name = Member(object, "name")) {
    if (!name->is_string()) throw ToolError("\"name\" should be a text");
    if (name->get<std::string>() != device::NameText(device::MemoryFromImage(image))) {
      StoreName(image, name->get<std::string>());
      changed = true;
    }
  }
  if (const nlohmann::json* params = Member(object, "params")) {
    if (!params->is_array()) throw ToolError("\"params\" should be a list");
    // In the listed order, which is address order in an export: WAHType (178) comes before the
    // knobs it moves.
    for (std::size_t i = 0; i < params->size(); ++i) changed = ImportParam(image, original, (*params)[i], i) || changed;
  }
  if (changed && image != original) RecomputeChecksums(image);
  return image;
}

}  // namespace corvan::patchtool
