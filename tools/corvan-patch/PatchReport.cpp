/*
 * Turns a patch, a bank or a list of differences into text for people or JSON for programs. The
 * text writers put lines on the caller's stream, while the JSON builders return an object and
 * leave printing to the caller. Both forms draw on the same helpers and device library calls. The
 * checksum a save would give is worked out on a copy, so the image passed in stays as it was read.
 */
#include "tools/corvan-patch/PatchReport.h"

#include <algorithm>
#include <cstdio>

#include "device/Texts.h"
#include "protocol/PatchFile.h"
#include "tools/corvan-patch/TextOutput.h"

namespace corvan::patchtool {

namespace {

using device::ParamValue;
using device::Row;

// WriteShow drops the name's characters and the algorithm field from its table with these two
// tests, because it prints both on lines of their own.
bool IsNameCharacter(const ParamValue& p) { return Row(p.id).control == device::Control::NameCharacter; }
bool IsAlgorithm(const ParamValue& p) { return p.id == device::ParamId::Algorithm; }

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

std::string Hex(int byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", byte & 0xFF);
  return buffer;
}

// Text longer than width is not cut: it pushes the rest of its line to the right, still parted by
// the one space added here. "Main" at width 17 takes 18 characters.
std::string Column(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + ' ';
}

Json ParamJson(const ParamValue& p) {
  return Json{{"name", p.Name()}, {"label", p.label}, {"address", p.address}, {"value", p.value}, {"text", p.text}};
}

// A side without the parameter becomes null, so the key is there either way. An address is added
// just where it differs from the one the caller passes.
Json SideJson(const std::optional<ParamValue>& side, std::int32_t address) {
  if (!side) return nullptr;
  Json object{{"value", side->value}, {"text", side->text}};
  // WAH1 and WAH2 sit at other addresses under the other WAH type.
  if (side->address != address) object["address"] = side->address;
  return object;
}

}  // namespace

std::array<Checksum, 2> Checksums(const PatchImage& image) {
  PatchImage saved = image;
  RecomputeChecksums(saved);
  return {Checksum{"first", kFirstChecksumIndex, image[kFirstChecksumIndex], saved[kFirstChecksumIndex]},
          Checksum{"second", kSecondChecksumIndex, image[kSecondChecksumIndex], saved[kSecondChecksumIndex]}};
}

void WriteShow(std::ostream& out, const LoadedPatch& patch) {
  const PatchImage& image = patch.image;
  out << "Length:     " << patch.length << " bytes";
  // A file of 400 bytes gives "short: bytes 401 to 423 read as 26"; one of exactly 423 bytes gets
  // no remark.
  if (patch.length < static_cast<std::size_t>(kPatchSize))
    out << ", short: bytes " << patch.length + 1 << " to " << kPatchSize << " read as 26 (1A hex)";
  else if (patch.length > static_cast<std::size_t>(kPatchSize))
    out << ", long: the bytes after the " << kPatchSize << "rd are ignored";
  out << '\n';
  out << "Name:       " << Quoted(PatchName(image)) << '\n';
  const std::int32_t algorithm = image.GetParam(device::Row(device::ParamId::Algorithm).address);
  out << "Algorithm:  " << algorithm << (algorithm == 0 ? "" : " (the editor refuses this patch)") << '\n';
  out << "Checksums:";
  for (const Checksum& c : Checksums(image)) {
    out << "  " << c.message << " message " << Hex(c.stored) << " hex";
    if (c.stored == c.computed)
      out << " (correct)";
    else
      out << " (wrong, should be " << Hex(c.computed) << ")";
  }
  out << "\n\n";

  std::vector<ParamValue> params = Params(image);
  std::erase_if(params, [](const ParamValue& p) { return IsNameCharacter(p) || IsAlgorithm(p); });
  // The sort must be stable: it compares blocks alone, and the parameters of one block are to stay
  // in the order Params gave them.
  std::stable_sort(params.begin(), params.end(),
                   [](const ParamValue& a, const ParamValue& b) { return Row(a.id).block < Row(b.id).block; });
  out << Column("Block", 17) << Column("Parameter", 17) << Column("Name", 14) << "Value  Shown\n";
  for (const ParamValue& p : params) {
    char value[16];
    std::snprintf(value, sizeof value, "%5d", p.value);
    out << Column(std::string(device::BlockName(Row(p.id).block)), 17) << Column(Caption(p), 17) << Column(p.Name(), 14)
        << value << "  " << p.text << '\n';
  }
  // The name closes the table as a single row; the seven blanks stand for the five places of the
  // value column and the two spaces after it.
  out << Column("Main", 17) << Column("Patch Name", 17) << Column("Patchname", 14) << "       "
      << Quoted(PatchName(image)) << '\n';
}

// Unlike the table of WriteShow, params here is unfiltered and in the order of Params.
// ordered_json writes keys in the order they were added, so the order of these lines matters to
// the output.
Json ShowJson(const LoadedPatch& patch) {
  const PatchImage& image = patch.image;
  Json checksums = Json::object();
  for (const Checksum& c : Checksums(image))
    checksums[c.message] = Json{{"index", c.index}, {"stored", c.stored}, {"computed", c.computed}};
  Json params = Json::array();
  for (const ParamValue& p : Params(image)) params.push_back(ParamJson(p));
  return Json{{"name", PatchName(image)},
              {"algorithm", image.GetParam(device::Row(device::ParamId::Algorithm).address)},
              {"checksums", std::move(checksums)},
              {"length", patch.length},
              {"params", std::move(params)}};
}

namespace {

std::string PreAmpType(const PatchImage& image) {
  return device::Text(device::ParamId::AmpType, image.GetParam(device::Row(device::ParamId::AmpType).address));
}

std::string ProblemsText(const device::BankGroup& group) {
  std::string text;
  for (const device::BankProblem& p : group.problems) {
    if (!text.empty()) text += "; ";
    text += "byte " + std::to_string(p.byte) + ": " + p.text;
  }
  return text;
}

}  // namespace

void WriteBankShow(std::ostream& out, const device::Bank& bank) {
  const std::size_t groups = bank.groups.size();
  out << "Length:     " << bank.size << " bytes, a bank of " << groups << (groups == 1 ? " patch" : " patches");
  // With three groups of which two are whole this reads "a bank of 3 patches (2 whole)"; the
  // bracket is left out when all are.
  if (static_cast<std::size_t>(bank.WholeCount()) != groups) out << " (" << bank.WholeCount() << " whole)";
  out << "\n\n";
  for (const device::BankGroup& group : bank.groups) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d  ", group.number);
    out << number;
    const std::string problems = ProblemsText(group);
    if (!group.whole)
      out << "not a whole patch  " << problems;
    else if (problems.empty())
      out << Quoted(PatchName(group.image)) << "  " << PreAmpType(group.image);
    else
      out << Quoted(PatchName(group.image)) << "  " << Column(PreAmpType(group.image), 14) << problems;
    out << '\n';
  }
  // offset counts from 0 and the byte numbers shown to people from 1, hence the + 1; BankJson
  // gives the raw offset.
  for (const device::BankSkip& skip : bank.skipped)
    out << "Skipped:   byte " << skip.offset + 1 << ": " << device::SkipText(skip) << '\n';
}

Json BankJson(const device::Bank& bank) {
  Json patches = Json::array();
  for (const device::BankGroup& group : bank.groups) {
    Json problems = Json::array();
    for (const device::BankProblem& p : group.problems) problems.push_back(Json{{"byte", p.byte}, {"text", p.text}});
    Json entry{{"number", group.number}, {"offset", group.offset}, {"whole", group.whole}};
    // A group that is not whole lacks the name and preamp keys altogether, while problems is there
    // for each group, empty or not.
    if (group.whole) {
      entry["name"] = PatchName(group.image);
      entry["preamp"] = PreAmpType(group.image);
    }
    entry["problems"] = std::move(problems);
    patches.push_back(std::move(entry));
  }
  Json skipped = Json::array();
  for (const device::BankSkip& skip : bank.skipped)
    skipped.push_back(Json{{"offset", skip.offset}, {"length", skip.length}, {"text", device::SkipText(skip)}});
  return Json{{"length", bank.size}, {"patches", std::move(patches)}, {"skipped", std::move(skipped)}};
}

void WriteDiff(std::ostream& out, const PatchImage& a, const PatchImage& b,
               const std::vector<Difference>& differences) {
  for (const std::string& line : device::DiffLines(a, b, differences)) out << line << '\n';
}

Json DiffJson(const std::vector<Difference>& differences) {
  Json list = Json::array();
  for (const Difference& d : differences) {
    // At least one side must be set, or this would read an empty optional. The entry takes its
    // name and address from a where it can, so b alone can carry an address of its own: with a at
    // 60 and b at 62 the entry says 60 and b adds 62.
    const ParamValue& p = d.a ? *d.a : *d.b;
    list.push_back(Json{{"name", p.Name()},
                        {"label", p.label},
                        {"address", p.address},
                        {"a", SideJson(d.a, p.address)},
                        {"b", SideJson(d.b, p.address)}});
  }
  return Json{{"differences", std::move(list)}};
}

}  // namespace corvan::patchtool
