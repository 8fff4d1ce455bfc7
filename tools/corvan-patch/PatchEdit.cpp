#include "tools/corvan-patch/PatchEdit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "device/ExportEntry.h"
#include "device/Memory.h"
#include "device/ParamInput.h"
#include "device/Texts.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/PatchExport.h"
#include "tools/corvan-patch/PatchFileIo.h"
#include "tools/corvan-patch/PatchReport.h"
#include "tools/corvan-patch/TextOutput.h"

namespace corvan::patchtool {

namespace {

using device::ParamId;
using device::Row;
using device::ValueError;
using nlohmann::json;

using device::AddressNow;
using device::StoreName;

void Store(PatchImage& image, ParamId id, std::int32_t value) { image.StoreParam(AddressNow(id, image), value); }

bool Allowed(ParamId id, std::int64_t v) {
  const auto ranges = device::AllowedValues(id);
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](device::ValueRange r) { return v >= r.lowest && v <= r.highest; });
}

const json* Member(const json& object, const char* key) {
  const auto at = object.find(key);
  return at == object.end() ? nullptr : &*at;
}

// Refuses every key of object that is not one of keys, naming it.
void OnlyKeys(const json& object, std::initializer_list<const char*> keys, const std::string& where) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
      std::string known;
      for (const char* k : keys) known.append(known.empty() ? "" : ", ").append("\"").append(k).append("\"");
      std::string message = where;
      message.append("unknown key \"").append(Printable(key)).append("\" (known: ").append(known).append(")");
      throw ToolError(message);
    }
  }
}

// A whole number, written 80 or 80.0.
std::optional<std::int64_t> WholeNumber(const json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// value (absent: false) as a whole number lowest to highest, into v.
bool WholeIn(const json* value, std::int64_t lowest, std::int64_t highest, std::int64_t& v) {
  if (!value) return false;
  const auto whole = WholeNumber(*value);
  v = whole.value_or(lowest - 1);
  return whole.has_value() && v >= lowest && v <= highest;
}

std::string Shape(const json& value) { return EscapedJson(value.dump()); }

PatchImage BytesOf(const json* bytes) {
  if (!bytes) return device::ImageFromMemory(device::DefaultMemory());
  if (!bytes->is_array() || bytes->size() != static_cast<std::size_t>(kPatchSize))
    throw ToolError("\"bytes\" should be a list of " + std::to_string(kPatchSize) + " whole numbers 0 to 255");
  PatchImage image;
  for (int i = 1; i <= kPatchSize; ++i) {
    const json& b = (*bytes)[static_cast<std::size_t>(i - 1)];
    const auto v = WholeNumber(b);
    if (!v || *v < 0 || *v > 255)
      throw ToolError("\"bytes\" entry " + std::to_string(i) + " is " + Shape(b) +
                      ", should be a whole number 0 to 255");
    image[i] = static_cast<std::int32_t>(*v);
  }
  return image;
}

struct Entry {
  ParamId id;
  std::string where;
  const json* value = nullptr;
  const json* text = nullptr;
};

Entry ReadEntry(const json& param, std::size_t position, std::initializer_list<const char*> keys) {
  Entry e;
  e.where = "\"params\" entry " + std::to_string(position + 1);
  if (!param.is_object()) throw ToolError(e.where + " should be an object, is " + Shape(param));
  OnlyKeys(param, keys, e.where + ": ");
  const json* name = Member(param, "name");
  if (!name || !name->is_string()) throw ToolError(e.where + " has no \"name\" text");
  e.id = device::ParamNamed(name->get<std::string>());
  if (Row(e.id).control == device::Control::NameEdit)
    throw ValueError(e.where + R"(: the whole name goes in "name"; "params" holds Patchname[0] to Patchname[12])");
  e.where += " (" + std::string(Row(e.id).name) + ")";
  e.value = Member(param, "value");
  e.text = Member(param, "text");
  if (e.text && !e.text->is_string())
    throw ToolError(e.where + ": \"text\" is " + Shape(*e.text) + ", should be a text");
  return e;
}

std::int32_t ValueOf(const Entry& e) {
  const auto v = WholeNumber(*e.value);
  if (!v) throw ToolError(e.where + ": \"value\" is " + Shape(*e.value) + ", should be a whole number");
  if (!Allowed(e.id, *v))
    throw ValueError(std::string(Row(e.id).name) + ": " + std::to_string(*v) + " is outside " +
                     device::RangeText(e.id));
  return static_cast<std::int32_t>(*v);
}

// The text of an entry is what the window shows, so it is read as a shown value ("0" of
// CompTone is device value 50).
std::int32_t TextValue(const Entry& e) {
  return device::ParseInput(e.id, e.text->get<std::string>(), device::ValueForm::Shown);
}

// One entry of the earlier form's "params": true when it changed image. Its value is compared
// with what the bytes held before anything was set, so that an unchanged character does not
// undo a changed "name" and an unchanged WAH knob stays where it was when only the WAH type
// was changed.
bool ImportEarlierParam(PatchImage& image, const PatchImage& original, const json& param, std::size_t position) {
  const Entry e = ReadEntry(param, position, {"name", "label", "address", "value", "text"});
  const std::int32_t address = device::AddressIn(e.id, device::MemoryFromImage(original));
  const std::optional<std::int32_t> held =
      address == device::kNoAddress ? std::nullopt : std::optional<std::int32_t>(original.GetParam(address));
  if (e.value) {
    const auto v = WholeNumber(*e.value);
    if (!v) throw ToolError(e.where + ": \"value\" is " + Shape(*e.value) + ", should be a whole number");
    if (!held || *v != *held) {
      Store(image, e.id, ValueOf(e));
      return true;
    }
  }
  // A value left as it was and a text changed: the text says what is meant.
  if (e.text && (!held || e.text->get<std::string>() != device::Text(e.id, *held, "."))) {
    Store(image, e.id, TextValue(e));
    return true;
  }
  return false;
}

PatchImage ImportEarlier(const json& object) {
  OnlyKeys(object, {"name", "algorithm", "checksums", "length", "params", "bytes"}, "");
  PatchImage image = BytesOf(Member(object, "bytes"));
  const PatchImage original = image;
  bool changed = false;

  // The whole name first, so that a character changed in "params" has the last word.
  if (const json* name = Member(object, "name")) {
    if (!name->is_string()) throw ToolError("\"name\" is " + Shape(*name) + ", should be a text");
    if (name->get<std::string>() != device::NameText(device::MemoryFromImage(image))) {
      StoreName(image, name->get<std::string>());
      changed = true;
    }
  }
  if (const json* params = Member(object, "params")) {
    if (!params->is_array()) throw ToolError("\"params\" is " + Shape(*params) + ", should be a list");
    // In the listed order, which is address order in an export: WAHType (178) comes before the
    // knobs it moves.
    for (std::size_t i = 0; i < params->size(); ++i)
      changed = ImportEarlierParam(image, original, (*params)[i], i) || changed;
  }
  if (changed && image != original) RecomputeChecksums(image);
  return image;
}

// The reading form: what each line says is what the patch holds, a line at a time.
PatchImage ImportReading(const json& object) {
  OnlyKeys(object, {"format", "name", "params", "bytes", "wrong checksums"}, "");
  PatchImage image = device::ImageFromMemory(device::DefaultMemory());

  // The bytes first: they stand for what no line says, and the lines are compared with them.
  if (const json* bytes = Member(object, "bytes")) {
    if (!bytes->is_array()) throw ToolError("\"bytes\" is " + Shape(*bytes) + ", should be a list");
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < bytes->size(); ++i) {
      const json& b = (*bytes)[i];
      const std::string where = "\"bytes\" entry " + std::to_string(i + 1);
      if (!b.is_object()) throw ToolError(where + " should be an object, is " + Shape(b));
      OnlyKeys(b, {"index", "value"}, where + ": ");
      std::int64_t at = 0, v = 0;
      if (!WholeIn(Member(b, "index"), 1, kPatchSize, at))
        throw ToolError(where + ": \"index\" should be a whole number 1 to " + std::to_string(kPatchSize));
      if (!WholeIn(Member(b, "value"), 0, 255, v))
        throw ToolError(where + ": \"value\" should be a whole number 0 to 255");
      if (!seen.insert(at).second) throw ToolError(where + ": byte " + std::to_string(at) + " is listed twice");
      image[static_cast<int>(at)] = static_cast<std::int32_t>(v);
    }
  }
  if (const json* name = Member(object, "name")) {
    if (!name->is_string()) throw ToolError("\"name\" is " + Shape(*name) + ", should be a text");
    if (name->get<std::string>() != device::NameText(device::MemoryFromImage(image)))
      StoreName(image, name->get<std::string>());
  }
  if (const json* params = Member(object, "params")) {
    if (!params->is_array()) throw ToolError("\"params\" is " + Shape(*params) + ", should be a list");
    std::set<ParamId> seen;
    for (std::size_t i = 0; i < params->size(); ++i) {
      const Entry e = ReadEntry((*params)[i], i, {"name", "value", "text"});
      if (!seen.insert(e.id).second) throw ToolError(e.where + ": the parameter is listed twice");
      const std::int32_t held = image.GetParam(AddressNow(e.id, image));
      const std::int32_t want = device::ExportEntryValue(e.id, e.value, e.text, held, e.where);
      if (want != held) Store(image, e.id, want);
    }
  }
  RecomputeChecksums(image);
  if (const json* kept = Member(object, "wrong checksums")) {
    if (!kept->is_object()) throw ToolError("\"wrong checksums\" is " + Shape(*kept) + ", should be an object");
    OnlyKeys(*kept, {"first", "second"}, "\"wrong checksums\": ");
    for (const Checksum& c : Checksums(image)) {
      const json* entry = Member(*kept, c.message);
      if (!entry) continue;
      const std::string where = std::string(R"("wrong checksums" ")") + c.message + "\"";
      if (!entry->is_object()) throw ToolError(where + " should be an object, is " + Shape(*entry));
      OnlyKeys(*entry, {"stored", "expected"}, where + ": ");
      std::int64_t stored = 0, expected = 0;
      if (!WholeIn(Member(*entry, "stored"), 0, 255, stored) || !WholeIn(Member(*entry, "expected"), 0, 255, expected))
        throw ToolError(where + R"(: "stored" and "expected" should be whole numbers 0 to 255)");
      // Kept only while the message still holds the data it was wrong for.
      if (c.computed == expected) image[c.index] = static_cast<std::int32_t>(stored);
    }
  }
  return image;
}

}  // namespace

PatchImage ImportPatch(const json& object) {
  if (!object.is_object()) throw ToolError("the JSON is no object (an export of corvan-patch is one)");
  if (const json* format = Member(object, "format")) {
    if (*format != kExportFormat)
      throw ToolError("\"format\" is " + Shape(*format) + "; this corvan-patch reads \"" + kExportFormat + "\"");
    return ImportReading(object);
  }
  return ImportEarlier(object);
}

}  // namespace corvan::patchtool
