/*
 * Compares two patch images parameter by parameter and words the result as lines for reading.
 * Differences decodes both images and pairs their values by id, leaving a side empty where a
 * parameter occurs in one patch only. DiffLines takes that list together with the same two images,
 * since it reads the names and the mode settings from them again.
 */
#include "device/PatchDiff.h"

#include "device/PrintableText.h"
#include "device/Texts.h"

namespace corvan::device {

namespace {

bool IsNameCharacter(const ParamValue& p) { return Row(p.id).control == Control::NameCharacter; }

// A name or text between quotes, with what a terminal would obey shown escaped.
std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

std::string SideText(const std::optional<ParamValue>& side) {
  if (!side) return "(none)";
  return std::to_string(side->value) + " " + Quoted(side->text);
}

// The parameter whose value gives a row its meaning (WAHType for WAH1, CompType for Comp1).
std::optional<ParamId> ModeSetter(ParamId id) {
  switch (Row(id).mode) {
    case ModeRule::CompressorLabels: return ParamId::CompType;
    case ModeRule::WahAddress:
    case ModeRule::WahAutoOnly: return ParamId::WAHType;
    case ModeRule::None: break;
  }
  return std::nullopt;
}

// "Sens (Auto) 50 \"50\"": what the side means under its own mode, then its value.
std::string MeantSide(const std::optional<ParamValue>& side, const PatchImage& image, ParamId setter) {
  const ParamId modeId = setter;
  // Read from the image itself, not from the decoded list, so the mode can be named even for a
  // side that lacks the parameter.
  const std::string mode = Text(modeId, image.GetParam(Row(modeId).address), ".");
  if (!side) return "(none under " + mode + ")";
  return Caption(*side) + " (" + mode + ") " + SideText(side);
}

}  // namespace

// The fixed point keeps texts, and so comparisons, independent of the locale.
std::vector<ParamValue> Params(const PatchImage& image) { return DecodePatch(image, "."); }

std::string PatchName(const PatchImage& image) { return NameText(MemoryFromImage(image)); }

std::string Caption(const ParamValue& param) {
  std::string label = param.label;
  const std::string block(BlockName(Row(param.id).block));
  // The block name is cut only when a space and more text follow it, so a label that merely starts
  // with the same letters, or is the block name alone, stays whole.
  if (label.size() > block.size() && label.compare(0, block.size(), block) == 0 && label[block.size()] == ' ')
    return label.substr(block.size() + 1);
  return label;
}

std::vector<Difference> Differences(const PatchImage& a, const PatchImage& b) {
  const std::vector<ParamValue> inA = Params(a);
  const std::vector<ParamValue> inB = Params(b);
  std::vector<Difference> differences;
  const auto find = [](const std::vector<ParamValue>& in, ParamId id) -> std::optional<ParamValue> {
    for (const ParamValue& p : in)
      if (p.id == id) return p;
    return std::nullopt;
  };
  // Address order of A, then what only B has, at its place in B's order.
  for (const ParamValue& p : inA) {
    const std::optional<ParamValue> other = find(inB, p.id);
    // An equal value is not enough: WAH1 at 50 sits at address 180 for Pedal and 184 for Auto,
    // which are different settings.
    if (!other || other->value != p.value || other->address != p.address || other->text != p.text)
      differences.push_back({p, other});
  }
  for (const ParamValue& p : inB)
    if (!find(inA, p.id)) differences.push_back({std::nullopt, p});
  return differences;
}

std::vector<std::string> DiffLines(const PatchImage& a, const PatchImage& b,
                                   const std::vector<Difference>& differences) {
  std::vector<std::string> lines;
  const std::string nameA = PatchName(a);
  const std::string nameB = PatchName(b);
  if (nameA != nameB) lines.push_back("Main Patch Name (Patchname): " + Quoted(nameA) + " -> " + Quoted(nameB));
  for (const Difference& d : differences) {
    // At least one side of a Difference is set, so b is there whenever a is not.
    const ParamValue& p = d.a ? *d.a : *d.b;
    if (IsNameCharacter(p)) continue;  // said above, as the whole name
    const std::optional<ParamId> setter = ModeSetter(p.id);
    // Labels are compared as text, not as pointers. A change of meaning makes both sides state
    // their own mode, because one shared label would be wrong for one of them.
    const bool meaningChanged =
        setter && (!d.a || !d.b || std::string(d.a->label) != d.b->label ||
                   (Row(p.id).mode != ModeRule::CompressorLabels && d.a->address != d.b->address));
    if (meaningChanged)
      lines.push_back(std::string(p.Name()) + ": " + MeantSide(d.a, a, *setter) + " -> " + MeantSide(d.b, b, *setter));
    else
      lines.push_back(std::string(p.label) + " (" + p.Name() + "): " + SideText(d.a) + " -> " + SideText(d.b));
  }
  return lines;
}

}  // namespace corvan::device
