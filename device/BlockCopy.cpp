/*
 * Turns one block of a patch into clipboard text and back, and moves a block between two patch
 * images. Writing goes through BlockParams, which filters a full decode, so both text forms list
 * the same parameters in the same order. Reading starts at WithPastedBlock, which hands the text
 * to the JSON reader or the line reader. Each reader fills a copy of the current image and returns
 * it only at the end, so a ValueError midway leaves the caller's patch as it was. InCopiedBlock is
 * the membership test behind both directions.
 */
#include "device/BlockCopy.h"

#include <set>

#include "device/ExportEntry.h"
#include "device/Memory.h"
#include "device/ParamInput.h"
#include "device/PrintableText.h"
#include "device/Texts.h"

namespace corvan::device {

namespace {

std::string BlockWords(Block block) { return "the " + std::string(BlockName(block)) + " block"; }

// A parameter named in a pasted text, refused where it is not the block's.
ParamId OwnParam(Block block, std::string_view name, const std::string& where) {
  const ParamId id = ParamNamed(name);
  const std::string named = where + Row(id).name;
  // Tested against the row's own block first: a failure here means the kind of control is left out
  // of copies altogether, so the message can say that instead of naming another block.
  if (!InCopiedBlock(id, Row(id).block))
    throw ValueError(named + " belongs to no block; a block never carries the name");
  if (!InCopiedBlock(id, block))
    throw ValueError(named + " is a parameter of " + BlockWords(Row(id).block) + ", not of " + BlockWords(block));
  return id;
}

// Null stands for an absent key; a key holding JSON null gives a pointer to that null, so callers
// test the type as well. The pointer is good only while object lives.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
  const auto at = object.find(key);
  return at == object.end() ? nullptr : &*at;
}

PatchImage FromJson(const PatchImage& current, Block block, const std::string& text) {
  const nlohmann::json object = ParseJson(text);
  if (!object.is_object()) throw ValueError("the block is no JSON object");
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() != "block" && it.key() != "params")
      throw ValueError("unknown key \"" + Printable(it.key()) + R"(" (known: "block", "params"))");
  const nlohmann::json* name = Member(object, "block");
  if (!name || !name->is_string()) throw ValueError("the JSON names no \"block\"");
  const Block given = BlockNamed(name->get<std::string>());
  if (given != block) throw ValueError("the clipboard holds " + BlockWords(given) + ", not " + BlockWords(block));
  const nlohmann::json* params = Member(object, "params");
  if (!params || !params->is_array()) throw ValueError("\"params\" should be a list");

  PatchImage image = current;
  std::set<ParamId> seen;
  for (std::size_t i = 0; i < params->size(); ++i) {
    const nlohmann::json& entry = (*params)[i];
    std::string where = "\"params\" entry " + std::to_string(i + 1);
    if (!entry.is_object()) throw ValueError(where + " should be an object");
    // A misspelt "value" has to be refused here: skipped, it would leave an entry with neither
    // value nor text, which ExportEntryValue takes as "keep what the patch holds".
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (it.key() != "name" && it.key() != "value" && it.key() != "text")
        throw ValueError(where + ": unknown key \"" + Printable(it.key()) + R"(" (known: "name", "value", "text"))");
    const nlohmann::json* entryName = Member(entry, "name");
    if (!entryName || !entryName->is_string()) throw ValueError(where + " has no \"name\" text");
    const ParamId id = OwnParam(block, entryName->get<std::string>(), where + ": ");
    where += " (" + std::string(Row(id).name) + ")";
    if (!seen.insert(id).second) throw ValueError(where + ": the parameter is listed twice");
    // In the listed order, address order in a copy: the WAH type places the knobs after it.
    const std::int32_t address = AddressNow(id, image);
    // The held value comes from the image being built. It is accepted even outside the parameter's
    // range when the entry repeats it.
    image.StoreParam(
        address, ExportEntryValue(id, Member(entry, "value"), Member(entry, "text"), image.GetParam(address), where));
  }
  return image;
}

PatchImage FromLines(const PatchImage& current, Block block, std::string_view text) {
  PatchImage image = current;
  int lineNumber = 0;
  bool any = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // After the last newline end is npos: substr then takes all that is left, and the next
    // statement empties text, which ends the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // What another editor adds around a line: a carriage return, blanks at either end.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Skipped after the count, so line numbers in messages match what the person sees.
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    try {
      // "AmpVol = 50" as a person may write it is set's "AmpVol=50".
      std::string pair(line);
      // Only the first "=" splits the line, so a value may hold another. In "AmpVol = 50" it
      // stands at 7; nameEnd goes back to 6 and valueStart on to 9.
      const std::size_t equals = pair.find('=');
      if (equals != std::string::npos) {
        std::size_t nameEnd = equals, valueStart = equals + 1;
        while (nameEnd > 0 && (pair[nameEnd - 1] == ' ' || pair[nameEnd - 1] == '\t')) --nameEnd;
        while (valueStart < pair.size() && (pair[valueStart] == ' ' || pair[valueStart] == '\t')) ++valueStart;
        pair = pair.substr(0, nameEnd) + "=" + pair.substr(valueStart);
        // Called for its refusal alone. ApplyAssignment is not told the block, so a parameter of
        // another block has to be stopped before it.
        if (nameEnd > 0) OwnParam(block, std::string_view(pair).substr(0, nameEnd), "");
      }
      ApplyAssignment(image, pair, ValueForm::Device);
    } catch (const ValueError& e) {
      throw ValueError(where + e.what());
    }
    any = true;
  }
  // Blank lines alone are refused, not passed off as a paste that changed nothing.
  if (!any) throw ValueError("the clipboard holds no NAME=VALUE lines of " + BlockWords(block));
  return image;
}

}  // namespace

std::vector<Block> CopyableBlocks() {
  return {Block::Compressor, Block::Wah,    Block::PreAmp, Block::Eq,  Block::NoiseSuppressor,
          Block::Delay,      Block::Chorus, Block::Reverb, Block::Main};
}

bool InCopiedBlock(ParamId id, Block block) {
  const ParamRow& row = Row(id);
  return row.block == block && row.control != Control::NameEdit && row.control != Control::NameCharacter &&
         row.control != Control::Field;
}

Block BlockNamed(std::string_view name) {
  std::string known;
  for (const Block b : CopyableBlocks()) {
    // Both names are folded, which makes the match ignore case. The list for the message grows
    // with the loop and is complete exactly when no block matched.
    if (FoldedText(BlockName(b)) == FoldedText(name)) return b;
    known += (known.empty() ? "\"" : ", \"") + std::string(BlockName(b)) + "\"";
  }
  throw ValueError("unknown block \"" + Printable(name) + "\" (known: " + known + ")");
}

std::vector<ParamValue> BlockParams(Block block, const PatchImage& image) {
  // The separator is fixed to a point so that clipboard text does not vary with the locale;
  // ExportEntryValue compares against texts made with a point too.
  std::vector<ParamValue> params = DecodePatch(image, ".");
  std::erase_if(params, [block](const ParamValue& p) { return !InCopiedBlock(p.id, block); });
  return params;
}

std::string BlockJson(Block block, const PatchImage& image) {
  const std::vector<ParamValue> params = BlockParams(block, image);
  std::string text =
      "{\n  \"block\": " + EscapedJson(nlohmann::json(std::string(BlockName(block))).dump()) + ",\n  \"params\": [\n";
  for (std::size_t i = 0; i < params.size(); ++i)
    text += "    " + ExportLine(params[i]) + (i + 1 < params.size() ? ",\n" : "\n");
  text += "  ]\n}\n";
  return text;
}

std::string BlockText(Block block, const PatchImage& image) {
  std::string text;
  for (const ParamValue& p : BlockParams(block, image)) {
    std::string value = std::to_string(p.value);
    try {
      // The shown text is kept only if reading it back in device form gives the same value,
      // because FromLines reads each line in that form.
      if (!p.text.empty() && ParseInput(p.id, p.text, ValueForm::Device) == p.value) value = p.text;
    } catch (const ValueError&) {
      // A text set would read otherwise (a shown number, "0" of CompTone): the device value.
    }
    text += std::string(p.Name()) + "=" + value + "\n";
  }
  return text;
}

PatchImage WithBlockFrom(const PatchImage& current, Block block, const PatchImage& source) {
  PatchImage image = current;
  // The addresses follow the source's WAH type, not current's. Copying an Auto block onto a Pedal
  // patch writes the type and 184/186, and leaves current's 180/182 untouched.
  for (const ParamValue& p : BlockParams(block, source)) image.StoreParam(p.address, source.GetParam(p.address));
  return image;
}

PatchImage WithPastedBlock(const PatchImage& current, Block block, std::string_view text) {
  // Leading blanks are skipped only to choose the form. The whole text is passed on, so line and
  // column numbers count from its true start, and an all-blank text reaches FromLines, which
  // refuses it.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '{') return FromJson(current, block, std::string(text));
  return FromLines(current, block, text);
}

}  // namespace corvan::device
