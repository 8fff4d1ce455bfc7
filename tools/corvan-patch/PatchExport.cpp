/*
 * Turns a patch image into JSON text by keeping track of which image entries a line already
 * accounts for. Parameter lines and the name mark the entries they can restore; an unmarked entry
 * is listed under "bytes" if it differs from the default patch, and mismatched checksums are added
 * last. The finished text is parsed and imported again, and is returned only if that gives the
 * same image.
 */
#include "tools/corvan-patch/PatchExport.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "device/ExportEntry.h"
#include "device/Memory.h"
#include "device/Parse.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/PatchEdit.h"
#include "tools/corvan-patch/PatchReport.h"
#include "tools/corvan-patch/TextOutput.h"

namespace corvan::patchtool {

namespace {

using device::ParamValue;
using device::Row;

bool Allowed(device::ParamId id, std::int32_t v) {
  const auto ranges = device::AllowedValues(id);
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](device::ValueRange r) { return v >= r.lowest && v <= r.highest; });
}

// A line can say the value when import, storing it, gives exactly the two entries the file holds.
bool Carried(const PatchImage& image, const ParamValue& p) {
  // A value is held as two entries, high part first: 100 must be stored as 6 and 4. Another pair
  // would be rewritten by import, so it does not count as carried.
  return Allowed(p.id, p.value) && image[HighNibbleIndex(p.address)] == p.value / 16 &&
         image[HighNibbleIndex(p.address) + 1] == p.value % 16;
}

std::string Line(const Json& entry) { return EscapedJson(entry.dump()); }

void WriteList(std::string& text, const char* key, const std::vector<std::string>& lines, bool more) {
  text += std::string("  \"") + key + "\": [\n";
  for (std::size_t i = 0; i < lines.size(); ++i) text += "    " + lines[i] + (i + 1 < lines.size() ? ",\n" : "\n");
  text += std::string("  ]") + (more ? ",\n" : "\n");
}

}  // namespace

std::string ExportText(const PatchImage& image) {
  const PatchImage base = device::ImageFromMemory(device::DefaultMemory());
  // One element more than the patch has entries, because image indexes start at 1. The checksums
  // count as said since import recomputes them.
  std::vector<bool> said(static_cast<std::size_t>(kPatchSize) + 1, false);
  said[kFirstChecksumIndex] = said[kSecondChecksumIndex] = true;

  const std::vector<ParamValue> params = Params(image);
  bool nameSaid = true;
  std::vector<std::string> paramLines;
  for (const ParamValue& p : params) {
    if (Row(p.id).control == device::Control::NameCharacter) {
      // The name string says the characters only when the window can show every one of them.
      nameSaid = nameSaid && ShowableCode(p.value) && Carried(image, p);
      continue;
    }
    paramLines.push_back(device::ExportLine(p));
    // A parameter that is not carried still gets its line, but its entries stay unsaid and can go
    // into "bytes".
    if (Carried(image, p)) said[HighNibbleIndex(p.address)] = said[HighNibbleIndex(p.address) + 1] = true;
  }
  // One unsuitable character leaves all 26 name entries unsaid, as the name is restored only as a
  // whole.
  if (nameSaid)
    for (int i = 0; i < 13; ++i) {
      const int index = HighNibbleIndex(Row(device::NameCharacter(i)).address);
      said[index] = said[index + 1] = true;
    }

  std::vector<std::string> byteLines;
  for (int i = 1; i <= kPatchSize; ++i)
    if (!said[static_cast<std::size_t>(i)] && image[i] != base[i])
      byteLines.push_back(Line(Json{{"index", i}, {"value", image[i] & 0xFF}}));

  // The computed value is written as "expected", because import puts the stored one back only
  // while the data still gives that result.
  Json wrong = Json::object();
  for (const Checksum& c : Checksums(image))
    if (c.stored != c.computed) wrong[c.message] = Json{{"stored", c.stored & 0xFF}, {"expected", c.computed}};

  std::string text = "{\n";
  text += "  \"format\": " + Line(kExportFormat) + ",\n";
  text += "  \"name\": " + Line(PatchName(image)) + ",\n";
  WriteList(text, "params", paramLines, !byteLines.empty() || !wrong.empty());
  if (!byteLines.empty()) WriteList(text, "bytes", byteLines, !wrong.empty());
  if (!wrong.empty()) text += "  \"wrong checksums\": " + Line(wrong) + "\n";
  text += "}\n";

  // The form promises the bytes back; a patch it could not carry is a fault here, not the user's.
  if (ImportPatch(ParseJson(text)) != image) throw std::logic_error("the export does not give the patch back");
  return text;
}

}  // namespace corvan::patchtool
